"""The voices in the chooser's other ten languages: the same files as the English set (the
instructions, the praise, the title and the girls' lines), each said from its translation by
the best voice Debian has for that language, into a folder of the language's code ("fr/").
The game asks for the English names; the audio layer finds the language's file first.

Festival speaks where Debian has a festival voice for the language (Russian); espeak-ng
speaks the others, with a female voice a little higher and slower than its default, which
suits small listeners. Each file is trimmed of silence and brought to the English voices'
loudness exactly as they are (sounds.loud_voice).

A translator corrects a line in LINES (or adds a language: a code in VOICES and its LINES);
the build makes the files again. Japanese is written in kana, Arabic with its vowel marks:
espeak-ng reads no kanji and guesses the short vowels of unmarked Arabic."""
import os
import shutil
import subprocess
import tempfile

from . import sounds

# How each language is said: the festival voice, or espeak-ng's voice with its pitch (0-99)
# and words a minute. The girls speak higher and a little quicker (sox pitch in cents and
# tempo), as the English girls do.
VOICES = {
    # Debian's espeak-ng data has no dictionary of Chinese characters (it reads each one as
    # an English letter name), so Mandarin is said from pinyin with tone numbers (SAID).
    "zh": {"espeak": "cmn-latn-pinyin+f3", "pitch": 62, "rate": 165},
    "fr": {"espeak": "fr+f3", "pitch": 62, "rate": 150},
    "de": {"espeak": "de+f3", "pitch": 62, "rate": 145},
    "es": {"espeak": "es+f3", "pitch": 62, "rate": 150},
    "ru": {"festival": "voice_msu_ru_nsh_clunits", "stretch": 1.05},
    "ko": {"espeak": "ko+f3", "pitch": 62, "rate": 150},
    "ja": {"espeak": "ja+f3", "pitch": 62, "rate": 140},
    "nl": {"espeak": "nl+f3", "pitch": 62, "rate": 145},
    "ar": {"espeak": "ar+f3", "pitch": 62, "rate": 150},
    "hi": {"espeak": "hi+f3", "pitch": 62, "rate": 140},
}

GIRLS = {"girl1": {"pitch": 300, "tempo": 1.05}, "girl2": {"pitch": 200, "tempo": 1.03}}
# The speaker of each girl's line, as in the English set.
GIRL_FILES = {"Girl_1_Tap.mp3": "girl1", "Girl_2_Tap.mp3": "girl2"}

# The lines, in the order of sounds.VOICE_FILES, then the two girls' lines.
ORDER = sounds.VOICE_FILES + list(GIRL_FILES)


def _lines(*texts):
    assert len(texts) == len(ORDER), "%d lines for %d files" % (len(texts), len(ORDER))
    return dict(zip(ORDER, texts))


LINES = {
    "zh": _lines(
        "太厉害了！", "真棒！", "太精彩了！", "了不起！", "真可爱！", "太奇妙了！", "太好了！",
        "布丽塞拉！",
        "找出藏起来的东西。", "找出下面面板里的东西。",
        "哇！该装饰房间啦！", "按你喜欢的样子装饰房间吧。", "你可以按自己喜欢的样子装饰房间。",
        "你做得太棒了！",
        "拿起手套收集垃圾，然后把垃圾扔进垃圾桶。", "现在用扫帚扫地吧。",
        "拿起玻璃清洁剂，把窗户擦干净。", "用刮水器把玻璃擦得亮晶晶。",
        "拿起掸子，把蜘蛛网清除掉。", "点一点气球，把它们戳破！",
        "嘻嘻！好痒呀！", "耶！你好呀！"),
    "fr": _lines(
        "Génial !", "Super !", "Fantastique !", "Impressionnant !", "Très joli !", "Merveilleux !",
        "Magnifique !", "Brisella !",
        "Trouve les objets cachés.", "Trouve les objets montrés en bas, dans le panneau.",
        "Youpi ! C'est l'heure de décorer la chambre !", "Décore la chambre comme tu veux.",
        "Tu peux décorer la chambre comme tu veux.", "Tu as fait un travail merveilleux !",
        "Prends les gants pour ramasser les déchets, et jette-les dans la poubelle.",
        "Maintenant, prends le balai et nettoie le sol.",
        "Prends le nettoyant à vitres et nettoie la fenêtre.",
        "Prends la raclette et fais briller la vitre.",
        "Prends le plumeau et enlève les toiles d'araignée.",
        "Touche les ballons pour les faire éclater !",
        "Hi hi ! Ça chatouille !", "Youpi ! Coucou !"),
    "de": _lines(
        "Toll!", "Super!", "Fantastisch!", "Beeindruckend!", "Wie schön!", "Großartig!",
        "Wunderbar!", "Brisella!",
        "Finde die versteckten Sachen.", "Finde die Sachen, die unten im Feld zu sehen sind.",
        "Juhu! Jetzt wird das Zimmer geschmückt!", "Schmücke das Zimmer, wie du willst.",
        "Du kannst das Zimmer schmücken, wie du willst.", "Das hast du wunderbar gemacht!",
        "Nimm die Handschuhe, sammle den Müll auf und wirf ihn in den Mülleimer.",
        "Nimm jetzt den Besen und fege den Boden.",
        "Nimm den Glasreiniger und putze das Fenster.",
        "Nimm den Abzieher und bring das Glas zum Glänzen.",
        "Nimm den Staubwedel und entferne die Spinnennetze.",
        "Tippe auf die Luftballons, damit sie platzen!",
        "Hihi! Das kitzelt!", "Juhu! Hallo du!"),
    "es": _lines(
        "¡Increíble!", "¡Genial!", "¡Fantástico!", "¡Impresionante!", "¡Precioso!",
        "¡Maravilloso!", "¡Estupendo!", "¡Brisella!",
        "Encuentra los objetos escondidos.", "Encuentra los objetos que ves abajo, en el panel.",
        "¡Yuju! ¡Es hora de decorar la habitación!", "Decora la habitación como quieras.",
        "Puedes decorar la habitación como quieras.", "¡Hiciste un trabajo maravilloso!",
        "Toma los guantes para recoger la basura, y échala en el cubo.",
        "Ahora usa la escoba y barre el suelo.",
        "Toma el limpiacristales y limpia la ventana.",
        "Usa la rasqueta y haz que el cristal brille.",
        "Toma el plumero y quita las telarañas.",
        "¡Toca los globos para explotarlos!",
        "¡Ji ji! ¡Me haces cosquillas!", "¡Bien! ¡Hola!"),
    "ru": _lines(
        "Потрясающе!", "Здорово!", "Фантастика!", "Впечатляет!", "Прелестно!", "Чудесно!",
        "Замечательно!", "Бризелла!",
        "Найди спрятанные предметы.", "Найди предметы, которые показаны внизу на панели.",
        "Ура! Пора украшать комнату!", "Укрась комнату, как хочешь.",
        "Ты можешь украсить комнату, как хочешь.", "Ты отлично справилась!",
        "Возьми перчатки, собери мусор и выброси его в мусорное ведро.",
        "Теперь возьми метлу и подмети пол.",
        "Возьми средство для стёкол и помой окно.",
        "Возьми скребок и сделай стекло блестящим.",
        "Возьми метёлку и убери паутину.",
        "Нажми на шарики, чтобы они лопнули!",
        "Хи-хи! Щекотно!", "Ура! Привет!"),
    "ko": _lines(
        "굉장해요!", "멋져요!", "환상적이에요!", "대단해요!", "예뻐요!", "놀라워요!", "훌륭해요!",
        "브리셀라!",
        "숨은 물건을 찾아요.", "아래 판에 보이는 물건을 찾아요.",
        "와! 이제 방을 꾸밀 시간이에요!", "마음대로 방을 꾸며요.", "마음대로 방을 꾸밀 수 있어요.",
        "정말 잘했어요!",
        "장갑을 집어서 쓰레기를 모아 쓰레기통에 버려요.", "이제 빗자루로 바닥을 쓸어요.",
        "유리 세정제를 집어서 창문을 닦아요.", "스퀴지로 유리를 반짝반짝하게 만들어요.",
        "먼지떨이를 집어서 거미줄을 없애요.", "풍선을 눌러서 터뜨려요!",
        "히히! 간지러워요!", "야호! 안녕!"),
    "ja": _lines(
        "すごい！", "やったね！", "すばらしい！", "おみごと！", "かわいい！", "すてき！",
        "よくできました！", "ブリセラ！",
        "かくれた ものを さがしてね。", "したの パネルに ある ものを さがしてね。",
        "わーい！ おへやを かざる じかんだよ！", "すきなように おへやを かざってね。",
        "すきなように おへやを かざれるよ。", "よく がんばったね！",
        "てぶくろを とって、 ごみを あつめて、 ごみばこに すててね。",
        "こんどは ほうきで ゆかを はいてね。",
        "ガラスクリーナーで まどを きれいに してね。",
        "スクイージーで ガラスを ぴかぴかに してね。",
        "はたきで くものすを とってね。",
        "ふうせんを タップして わってね！",
        "えへへ！ くすぐったい！", "わーい！ こんにちは！"),
    "nl": _lines(
        "Geweldig!", "Super!", "Fantastisch!", "Indrukwekkend!", "Prachtig!", "Wonderbaarlijk!",
        "Schitterend!", "Brisella!",
        "Zoek de verstopte dingen.", "Zoek de dingen die onderaan in het paneel staan.",
        "Joepie! Tijd om de kamer te versieren!", "Versier de kamer zoals jij wilt.",
        "Je mag de kamer versieren zoals jij wilt.", "Dat heb je geweldig gedaan!",
        "Pak de handschoenen, raap het afval op en gooi het in de vuilnisbak.",
        "Pak nu de bezem en veeg de vloer.",
        "Pak de glasreiniger en maak het raam schoon.",
        "Pak de trekker en laat het glas glimmen.",
        "Pak de plumeau en haal de spinnenwebben weg.",
        "Tik op de ballonnen om ze te laten knallen!",
        "Hihi! Dat kietelt!", "Joepie! Hallo daar!"),
    "ar": _lines(
        "مُدْهِش!", "رَائِع!", "خَيَالِيّ!", "مُبْهِر!", "جَمِيل!", "بَدِيع!", "مُمْتَاز!",
        "بْرِيزِيلَّا!",
        "اِبْحَثْ عَنِ الأَشْيَاءِ المَخْفِيَّة.",
        "اِبْحَثْ عَنِ الأَشْيَاءِ الظَّاهِرَةِ فِي اللَّوْحَةِ فِي الأَسْفَل.",
        "يَاه! حَانَ وَقْتُ تَزْيِينِ الغُرْفَة!", "زَيِّنِ الغُرْفَةَ كَمَا تُحِبّ.",
        "يُمْكِنُكَ أَنْ تُزَيِّنَ الغُرْفَةَ كَمَا تُحِبّ.", "لَقَدْ قُمْتَ بِعَمَلٍ رَائِع!",
        "خُذِ القُفَّازَيْنِ لِتَجْمَعَ القُمَامَة، وَضَعْهَا فِي سَلَّةِ المُهْمَلَات.",
        "وَالآنَ خُذِ المِكْنَسَةَ وَنَظِّفِ الأَرْض.",
        "خُذْ مُنَظِّفَ الزُّجَاجِ وَنَظِّفِ النَّافِذَة.",
        "خُذِ المِمْسَحَةَ وَاجْعَلِ الزُّجَاجَ لَامِعًا.",
        "خُذْ مِنْفَضَةَ الغُبَارِ وَأَزِلْ خُيُوطَ العَنْكَبُوت.",
        "اِضْغَطْ عَلَى البَالُونَاتِ لِتُفَرْقِعَهَا!",
        "هِي هِي! هَذَا يُدَغْدِغُنِي!", "يَاي! مَرْحَبًا!"),
    "hi": _lines(
        "कमाल है!", "बहुत बढ़िया!", "शानदार!", "ज़बरदस्त!", "बहुत प्यारा!", "अद्भुत!",
        "बहुत अच्छे!", "ब्रिसेला!",
        "छिपी हुई चीज़ें ढूँढो।", "नीचे पैनल में दिखाई गई चीज़ें ढूँढो।",
        "वाह! कमरा सजाने का समय आ गया!", "अपनी मर्ज़ी से कमरा सजाओ।",
        "तुम अपनी मर्ज़ी से कमरा सजा सकते हो।", "तुमने बहुत अच्छा काम किया!",
        "दस्ताने लो, कचरा इकट्ठा करो, और उसे कूड़ेदान में डालो।",
        "अब झाड़ू लो और फ़र्श साफ़ करो।",
        "शीशा साफ़ करने वाला स्प्रे लो और खिड़की साफ़ करो।",
        "वाइपर लो और शीशे को चमका दो।",
        "झाड़न लो और मकड़ी के जाले हटाओ।",
        "गुब्बारों को छूकर फोड़ो!",
        "ही ही! गुदगुदी होती है!", "याय! नमस्ते!"),
}

# What the voice reads where it cannot read the line itself.
SAID = {
    "zh": _lines(
        "tai4 li4 hai4 le!", "zhen1 bang4!", "tai4 jing1 cai3 le!", "liao3 bu4 qi3!",
        "zhen1 ke3 ai4!", "tai4 qi2 miao4 le!", "tai4 hao3 le!", "bu4 li4 sai1 la1!",
        "zhao3 chu1 cang2 qi3 lai2 de dong1 xi.", "zhao3 chu1 xia4 mian4 mian4 ban3 li3 de dong1 xi.",
        "wa1! gai1 zhuang1 shi4 fang2 jian1 la!",
        "an4 ni3 xi3 huan1 de yang4 zi zhuang1 shi4 fang2 jian1 ba.",
        "ni3 ke3 yi3 an4 zi4 ji3 xi3 huan1 de yang4 zi zhuang1 shi4 fang2 jian1.",
        "ni3 zuo4 de tai4 bang4 le!",
        "na2 qi3 shou3 tao4 shou1 ji2 la1 ji1, ran2 hou4 ba3 la1 ji1 reng1 jin4 la1 ji1 tong3.",
        "xian4 zai4 yong4 sao4 zhou sao3 di4 ba.",
        "na2 qi3 bo1 li qing1 jie2 ji4, ba3 chuang1 hu ca1 gan1 jing4.",
        "yong4 gua1 shui3 qi4 ba3 bo1 li ca1 de liang4 jing1 jing1.",
        "na2 qi3 dan3 zi, ba3 zhi1 zhu1 wang3 qing1 chu2 diao4.",
        "dian3 yi4 dian3 qi4 qiu2, ba3 ta1 men chuo1 po4!",
        "xi1 xi1! hao3 yang3 ya!", "ye2! ni3 hao3 ya!"),
}

assert set(LINES) == set(VOICES), "every language needs its voice and its lines"


def festival_voice_ready(tools, voice):
    """Whether festival has this voice (asked once per build by the driver)."""
    if not tools.get("festival") or not tools.get("text2wave"):
        return False
    r = subprocess.run([tools["festival"], "--batch", "(%s)" % voice],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return r.returncode == 0 and b"rror" not in r.stderr


def engines(tools):
    """The voice each language is said with on this machine: festival's where it is
    installed, else espeak-ng's (the driver says so)."""
    out = {}
    for code, v in VOICES.items():
        if "festival" in v and festival_voice_ready(tools, v["festival"]):
            out[code] = "festival"
        else:
            out[code] = "espeak-ng"
    return out


# espeak-ng's stand-in where a festival voice is missing.
ESPEAK_FALLBACK = {"ru": {"espeak": "ru+f3", "pitch": 62, "rate": 145}}


def catalogue():
    return [(code, name) for code in sorted(LINES) for name in ORDER]


def manifest(engine_of):
    """Every language's voice files with their words (and what the voice read, where that
    differs) and the voice that said them, for the pack's check."""
    out = {}
    for code, lines in LINES.items():
        out[code] = {}
        for name, words in lines.items():
            entry = {"words": words, "voice": engine_of[code]}
            if code in SAID:
                entry["said"] = SAID[code][name]
            out[code][name] = entry
    return out


def name_of(words, code):
    for name, said in SAID.get(code, LINES[code]).items():
        if said == words:
            return name
    return "?"


def speak(tools, code, engine, words, speaker, tmp, out_wav):
    v = VOICES[code] if engine == "festival" or "espeak" in VOICES[code] else ESPEAK_FALLBACK[code]
    raw = os.path.join(tmp, "raw.wav")
    if engine == "festival":
        text = os.path.join(tmp, "words.txt")
        with open(text, "w", encoding="utf-8") as f:
            f.write(words + "\n")
        sounds.run([tools["text2wave"], "-eval", "(%s)" % v["festival"],
                    "-eval", "(Parameter.set 'Duration_Stretch %.2f)" % v["stretch"],
                    text, "-o", raw])
    else:
        # A line the voice cannot read makes espeak-ng switch to English letter names: that
        # stops the build, since it would be worse than the English voice.
        r = subprocess.run([tools["espeak"], "-q", "-x", "-v", v["espeak"], words],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if b"(en)" in r.stdout:
            raise RuntimeError("%s/%s: espeak-ng's %s cannot read %r (it falls back on English)"
                               % (code, name_of(words, code), v["espeak"], words))
        sounds.run([tools["espeak"], "-v", v["espeak"], "-p", str(v["pitch"]), "-s", str(v["rate"]),
                    "-w", raw, words])
    effects = []
    if speaker in GIRLS:
        effects += ["pitch", str(GIRLS[speaker]["pitch"]), "tempo", "-s",
                    "%.2f" % GIRLS[speaker]["tempo"]]
    sounds.run([tools["sox"], "-R", "-D", raw, "-r", sounds.RATE, "-b", "16", "-c", "1", out_wav] +
               effects + ["silence", "1", "0.02", "0.1%", "reverse", "silence", "1", "0.02", "0.1%",
                          "reverse", "pad", "0.05", "0.1"])


def make(out, tools, spec):
    code, name = spec
    folder = os.path.join(out, code)
    os.makedirs(folder, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="brisella-voice-%s-" % code)
    try:
        wav = os.path.join(tmp, "out.wav")
        speak(tools, code, tools["language_voices"][code], SAID.get(code, LINES[code])[name],
              GIRL_FILES.get(name, "narrator"), tmp, wav)
        sounds.loud_voice(tools, wav, tmp, os.path.join(folder, name))
    finally:
        shutil.rmtree(tmp)
    return "%s/%s" % (code, name)
