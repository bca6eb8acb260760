"""The voices in the chooser's other ten languages: the same files as the English set (the
instructions, the praise, the title and the girls' lines), each said from its translation by
the best voice Debian has for that language, into a folder of the language's code ("fr/").
The game asks for the English names; the audio layer finds the language's file first.

Festival speaks where Debian has a festival voice for the language (Russian); espeak-ng
speaks the others, with a female voice a little higher and slower than its default, which
suits small listeners. Each file is trimmed of silence and brought to the English voices'
loudness exactly as they are (sounds.at_loudness).

The lines and the voice of each language are in its table, assets/languages/<code>.txt
(gen/translations.py); a translator corrects a line there and the build makes the files
again. Japanese is written in kana, Arabic with its vowel marks: espeak-ng reads no kanji and
guesses the short vowels of unmarked Arabic."""
import os
import shutil
import subprocess
import tempfile

from . import sounds, translations

GIRLS = {"girl1": {"pitch": 300, "tempo": 1.05}, "girl2": {"pitch": 200, "tempo": 1.03}}
# The speaker of each girl's line, as in the English set; the girls speak higher and a
# little quicker (sox pitch in cents and tempo), as the English girls do.
GIRL_FILES = {"Girl_1_Tap.mp3": "girl1", "Girl_2_Tap.mp3": "girl2"}

# Every file of the English set, in its order.
ORDER = sounds.VOICE_FILES + list(GIRL_FILES)


def _voice(code, table):
    """How a language is said: festival's voice and its stretch, and espeak-ng's voice with
    its pitch (0-99) and words a minute, which also stands in when festival's is missing."""
    v = dict(table["voice"])
    if "espeak" not in v:
        raise translations.TableError("languages/%s.txt [voice]: no espeak voice" % code)
    out = {"espeak": v["espeak"], "pitch": int(v.get("pitch", 50)), "rate": int(v.get("rate", 150))}
    if "festival" in v:
        out["festival"] = v["festival"]
        out["stretch"] = float(v.get("stretch", 1.0))
    # A festival voice of a man would give the girls a man's voice a little higher: their
    # lines may come from espeak-ng's female voice instead.
    out["girls"] = v.get("girls", "")
    if out["girls"] not in ("", "espeak-ng"):
        raise translations.TableError("languages/%s.txt [voice]: girls = %s; only espeak-ng may be"
                                      " given" % (code, out["girls"]))
    return out


TABLES = translations.load()
VOICES = {code: _voice(code, t) for code, t in TABLES.items()}
LINES = {code: translations.require(code, t, "voices", ORDER) for code, t in TABLES.items()}
# What the voice reads where it cannot read the line itself (Mandarin in pinyin).
SAID = {code: translations.require(code, t, "said", ORDER) for code, t in TABLES.items() if t["said"]}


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
            if name in GIRL_FILES and VOICES[code]["girls"]:
                entry["voice"] = VOICES[code]["girls"]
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
    v = VOICES[code]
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
        speaker = GIRL_FILES.get(name, "narrator")
        engine = tools["language_voices"][code]
        if speaker in GIRLS and VOICES[code]["girls"]:
            engine = VOICES[code]["girls"]
        speak(tools, code, engine, SAID.get(code, LINES[code])[name], speaker, tmp, wav)
        sounds.at_loudness(tools, wav, tmp, os.path.join(folder, name), sounds.VOICE_LUFS)
    finally:
        shutil.rmtree(tmp)
    return "%s/%s" % (code, name)
