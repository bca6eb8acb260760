"""Voices (festival's HTS voice, espeak-ng where festival or the voice is missing), effects and
music (sox), all encoded as MP3 with lame.

Every sound is 44.1 kHz mono, constant bit rate. sox runs in repeatable mode (-R) without
dither (-D) so that noise-based effects come out the same every build. Every voice is brought
to the same loudness, VOICE_LUFS; every effect is brought to its class's loudness
(EFFECT_LUFS), at least 3 LU under the voices, and the music loops stay well under them too."""
import os
import re
import shutil
import subprocess
import tempfile

from . import loudness

RATE = "44100"
VOICE_LUFS = -16.0

# The festival voice of the narrator and of the girls, and its espeak-ng stand-in.
FESTIVAL_VOICE = "voice_cmu_us_slt_arctic_hts"
ESPEAK_VOICE = ["-v", "en-us+f3", "-p", "72", "-s", "145"]

# Speakers: the narrator at the voice's own pitch and pace; each girl a little higher (sox
# pitch in cents, tempo factor), so that the three sound apart; more than a few semitones and
# the shifted voice blurs into something a child cannot make out.
SPEAKERS = {
    "narrator": {"pitch": 0, "tempo": 1.0, "espeak": ESPEAK_VOICE},
    "girl1": {"pitch": 110, "tempo": 1.04, "espeak": ["-v", "en-us+f4", "-p", "70", "-s", "150"]},
    "girl2": {"pitch": 60, "tempo": 1.0, "espeak": ["-v", "en-us+f2", "-p", "66", "-s", "150"]},
}
# The key words of an instruction, written in braces in SPOKEN (the tool, what to clean), are
# said this much slower, as a speaker dwells on a word, so that a child hears the word the
# panel shows. More, and a recogniser hears them worse, not better (the stretch smears them).
KEY_STRETCH = 1.1

VOICE_FILES = [
    "AMAZING .mp3", "AWESOME .mp3", "FANTASTIC .mp3", "IMPRESSIVE .mp3", "LOVELY .mp3",
    "MARVELOUS .mp3", "WONDERFUL .mp3", "BRISELLA .mp3",
    "FIND THE HIDDEN OBJECTS .mp3", "FIND THE OBJETS SHOWN BELOW IN THE PANEL.mp3",
    "WOOHOO IT'S TIME TO DECORATE THE ROOM.mp3", "DECORATE THE ROOM AS PER YOUR WISH .mp3",
    "YOU CAN DECORATE THE ROOM AS PER YOUR WISH .mp3", "YOU DID A WONDERFUL JOB .mp3",
    "PICK THE GLOVES TO COLLECT THE GARBAGE AND THROW THEM INTO THE DUSTBIN .mp3",
    "NOW USE THE BROOM AND CLEAN THE FLOOR .mp3",
    "PICK THE GLASS CLEANER AND CLEAN THE WINDOW .mp3",
    "USE THE QUEEGEE AND MAKE THE GLASS SHINY.mp3",
    "PICK THE WEB DUSTER AND REMOVE THE SPIDER WEBS .mp3",
    "TAP ON THE BALLOONS TO POP THEM .mp3",
]

# What each voice file says. The file names are the game's own, typing errors included
# ("OBJETS", "QUEEGEE"); the words spoken are the right ones. Key words are in braces.
SPOKEN = {
    "AMAZING .mp3": "Amazing!",
    "AWESOME .mp3": "Awesome!",
    "FANTASTIC .mp3": "Fantastic!",
    "IMPRESSIVE .mp3": "Impressive!",
    "LOVELY .mp3": "Lovely!",
    "MARVELOUS .mp3": "Marvelous!",
    "WONDERFUL .mp3": "Wonderful!",
    "BRISELLA .mp3": "Brisella!",
    "FIND THE HIDDEN OBJECTS .mp3": "Find the hidden objects.",
    "FIND THE OBJETS SHOWN BELOW IN THE PANEL.mp3": "Find the objects shown below in the panel.",
    "WOOHOO IT'S TIME TO DECORATE THE ROOM.mp3": "Woo hoo! It's time to decorate the room!",
    "DECORATE THE ROOM AS PER YOUR WISH .mp3": "Decorate the room as per your wish.",
    "YOU CAN DECORATE THE ROOM AS PER YOUR WISH .mp3":
        "You can decorate the room as per your wish.",
    "YOU DID A WONDERFUL JOB .mp3": "You did a wonderful job!",
    "PICK THE GLOVES TO COLLECT THE GARBAGE AND THROW THEM INTO THE DUSTBIN .mp3":
        "Pick the {gloves} to collect the {garbage}, and throw them into the {dustbin}.",
    "NOW USE THE BROOM AND CLEAN THE FLOOR .mp3": "Now use the {broom}, and clean the {floor}.",
    "PICK THE GLASS CLEANER AND CLEAN THE WINDOW .mp3":
        "Pick the {glass cleaner}, and clean the {window}.",
    "USE THE QUEEGEE AND MAKE THE GLASS SHINY.mp3": "Use the {squeegee}, and make the {glass} shiny.",
    "PICK THE WEB DUSTER AND REMOVE THE SPIDER WEBS .mp3":
        "Pick the {web duster}, and remove the {spider webs}.",
    "TAP ON THE BALLOONS TO POP THEM .mp3": "Tap on the {balloons} to pop them!",
}

assert set(SPOKEN) == set(VOICE_FILES), "every voice file needs its words"

# The girls' own voices when tapped: a giggle and a greeting.
GIRL_VOICES = {
    "Girl_1_Tap.mp3": ("Hee hee! That tickles!", "girl1"),
    "Girl_2_Tap.mp3": ("Yay! Hello there!", "girl2"),
}

NOTES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def freq(note):
    """'C5' -> Hz (A4 = 440)."""
    name, octave = note[0], int(note[-1])
    semis = NOTES[name] + (1 if "#" in note else 0) + (octave - 4) * 12
    return 440.0 * 2 ** (semis / 12.0)


def chime(start, note, dur=0.35, vol=0.6):
    return (start, ["synth", "%.3f" % dur, "pluck", "%.2f" % freq(note), "fade", "0.002",
                    "%.3f" % dur, "%.3f" % (dur * 0.8), "vol", str(vol)])


def sweep(start, dur, f0, f1, kind="sine", vol=0.6):
    return (start, ["synth", "%.3f" % dur, kind, "%.1f-%.1f" % (f0, f1), "fade", "0.003",
                    "%.3f" % dur, "%.3f" % (dur * 0.6), "vol", str(vol)])


def noise(start, dur, kind="pinknoise", filt=(), vol=0.5, fade_in=0.01, extra=()):
    return (start, ["synth", "%.3f" % dur, kind] + list(filt) +
            ["fade", "%.3f" % fade_in, "%.3f" % dur, "%.3f" % min(dur * 0.6, dur - fade_in)] +
            list(extra) +
            ["vol", str(vol)])


def sparkle(notes, step=0.07):
    return [chime(i * step, n, 0.4, 0.5) for i, n in enumerate(notes)]


EFFECTS = {
    "sparkle.mp3": sparkle(["E6", "G6", "B6", "E7"]),
    "sparkle 1.mp3": sparkle(["C6", "E6", "G6", "C7"]),
    "sparkle 2.mp3": sparkle(["D6", "F#6", "A6", "D7"]),
    "sparkle 3.mp3": sparkle(["G6", "B6", "D7"], 0.09),
    "Sparkle 2.mp3": sparkle(["A5", "C#6", "E6", "A6", "C#7"], 0.06),
    "Sparkle 3.mp3": sparkle(["F6", "A6", "C7", "F7"], 0.08),
    "Sparkle 4.mp3": sparkle(["C7", "G6", "E6", "C7", "G7"], 0.06),
    "Sparkle 5.mp3": sparkle(["B5", "D#6", "F#6", "B6"], 0.1),
    "PARTICLE.mp3": [noise(0, 1.1, "pinknoise", ["sinc", "800-6000"], 0.35, 0.2)]
    + sparkle(["C6", "E6", "G6", "C7", "E7", "G7"], 0.12),
    "PARTICLE 1.mp3": [noise(0, 0.45, "pinknoise", ["sinc", "1500-8000"], 0.3, 0.08)]
    + sparkle(["G6", "C7", "E7"], 0.07),
    "Other button.mp3": [sweep(0, 0.09, 1300, 650, vol=0.7)],
    "otherbutton.mp3": [sweep(0, 0.09, 1300, 650, vol=0.7)],
    "Tap button.mp3": [sweep(0, 0.06, 700, 700, vol=0.6), sweep(0.06, 0.09, 1050, 1050, vol=0.6)],
    "window pop up open.mp3": [sweep(0, 0.25, 400, 1300, vol=0.6)],
    "window pop up close.mp3": [sweep(0, 0.25, 1300, 400, vol=0.6)],
    "put sound.mp3": [sweep(0, 0.16, 200, 90, vol=0.9),
                      noise(0, 0.08, "brownnoise", [], 0.4, 0.002)],
    "tool entry.mp3": [noise(0, 0.3, "pinknoise", ["sinc", "1000-7000"], 0.35, 0.1),
                       chime(0.22, "A6", 0.4, 0.5)],
    "entry effect in.mp3": [noise(0, 0.36, "pinknoise", ["sinc", "500-5000"], 0.5, 0.15),
                            sweep(0, 0.36, 300, 900, vol=0.25)],
    "balloon pop.mp3": [noise(0, 0.09, "whitenoise", ["sinc", "300-9000"], 0.9, 0.001),
                        sweep(0, 0.12, 160, 60, vol=0.8)],
    "broom.mp3": [noise(0, 0.6, "pinknoise", ["sinc", "1200-9000"], 0.6, 0.05,
                        ["tremolo", "7", "70"])],
    "spray bottle.mp3": [noise(0, 0.42, "whitenoise", ["sinc", "3000-12000"], 0.5, 0.01)],
    "wiper.mp3": [sweep(0, 0.55, 1100, 1700, "sine", 0.3),
                  noise(0, 0.55, "pinknoise", ["sinc", "2000-6000"], 0.25, 0.03,
                        ["tremolo", "11", "50"])],
    "web duster.mp3": [noise(0, 0.6, "pinknoise", ["sinc", "400-3000"], 0.6, 0.12,
                             ["tremolo", "5", "60"])],
    "garbage tap.mp3": [noise(0, 0.22, "whitenoise", ["sinc", "2000-10000"], 0.5, 0.002,
                              ["tremolo", "40", "90"]), sweep(0, 0.08, 500, 300, vol=0.5)],
}

# The helping hand's answer to a tap on nothing in the hidden-object level: two soft low
# notes going down, well under the other effects, so
# that a wrong tap is told apart from a find without sounding like a telling-off.
EFFECTS["not this one.mp3"] = [sweep(0, 0.16, 520, 500, "sine", 0.5), sweep(0.17, 0.22, 400, 380, "sine", 0.5)]

# The loudness of each class of effect. Every one sits at least 3 LU under the voices, so
# that an instruction or a praise stays clear over the taps and sparkles around it; the
# clicks of buttons are the quietest, the rewards the loudest of them.
EFFECT_CLASSES = {
    "button": (-24.0, ["Other button.mp3", "otherbutton.mp3", "Tap button.mp3",
                       "window pop up open.mp3", "window pop up close.mp3", "put sound.mp3"]),
    "task": (-22.0, ["tool entry.mp3", "entry effect in.mp3", "balloon pop.mp3", "broom.mp3",
                     "spray bottle.mp3", "wiper.mp3", "web duster.mp3", "garbage tap.mp3"]),
    "reward": (-21.0, ["sparkle.mp3", "sparkle 1.mp3", "sparkle 2.mp3", "sparkle 3.mp3",
                       "Sparkle 2.mp3", "Sparkle 3.mp3", "Sparkle 4.mp3", "Sparkle 5.mp3",
                       "PARTICLE.mp3", "PARTICLE 1.mp3"]),
    "hint": (-32.0, ["not this one.mp3"]),
}
EFFECT_LUFS = {n: level for level, names in EFFECT_CLASSES.values() for n in names}
assert set(EFFECT_LUFS) == set(EFFECTS), "every effect needs its class"
assert max(EFFECT_LUFS.values()) <= VOICE_LUFS - 3.0, "effects stay 3 LU under the voices"

# Music loops: a melody over a bass line, both exactly the loop's length.
SONGS = {
    "MAIN SCREEN.mp3": {
        "beat": 0.25,
        "melody": "C5:2 E5:2 G5:2 E5:2 F5:2 A5:2 G5:4 E5:2 G5:2 C6:2 G5:2 A5:2 F5:2 G5:4",
        "bass": "C3:8 F3:8 C3:8 G3:8",
    },
    "LEVEL SCREEN.mp3": {
        "beat": 0.22,
        "melody": "G5:2 A5:2 B5:2 D6:2 B5:2 A5:2 G5:4 E5:2 G5:2 A5:2 B5:2 A5:2 F#5:2 G5:4",
        "bass": "G3:8 E3:8 C3:8 D3:8",
    },
}


def run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(cmd), r.stderr.decode(errors="replace")))


def encode(tools, wav, out_path, bitrate="96"):
    run([tools["lame"], "--quiet", "--noreplaygain", "-m", "m", "--cbr", "-b", bitrate,
         "--resample", "44.1", wav, out_path])


def sox_layers(tools, tmp, layers, out_wav):
    parts = []
    for i, (start, args) in enumerate(layers):
        part = os.path.join(tmp, "layer%d.wav" % i)
        run([tools["sox"], "-R", "-D", "-n", "-r", RATE, "-c", "1", "-b", "16", part] + args +
            ["pad", "%.3f" % start])
        parts.append(part)
    if len(parts) == 1:
        run([tools["sox"], "-R", "-D", parts[0], out_wav, "norm", "-1", "pad", "0", "0.05"])
    else:
        run([tools["sox"], "-R", "-D", "-m"] + parts + [out_wav, "norm", "-1", "pad", "0", "0.05"])


def song(tools, tmp, spec, out_wav):
    beat = spec["beat"]
    tracks = []
    for part, kind, vol in (("melody", "pluck", "0.7"), ("bass", "triangle", "0.35")):
        files = []
        for i, tok in enumerate(spec[part].split()):
            note, beats = tok.split(":")
            dur = beat * int(beats)
            f = os.path.join(tmp, "%s%02d.wav" % (part, i))
            # Each note starts and ends at silence, so the loop joins without a click.
            run([tools["sox"], "-R", "-D", "-n", "-r", RATE, "-c", "1", "-b", "16", f, "synth",
                 "%.4f" % dur, kind, "%.2f" % freq(note), "fade", "0.005", "%.4f" % dur, "0.03",
                 "vol", vol])
            files.append(f)
        t = os.path.join(tmp, part + ".wav")
        run([tools["sox"], "-R", "-D"] + files + [t])
        tracks.append(t)
    # The music sits well under the voices, so that instructions stay clear over it and
    # the two together do not reach full scale.
    run([tools["sox"], "-R", "-D", "-m"] + tracks + [out_wav, "norm", "-10"])


def festival_ready(tools):
    """Whether festival is there with the voice (checked once per build by the driver)."""
    if not tools.get("festival"):
        return False
    r = subprocess.run([tools["festival"], "--batch", "(%s)" % FESTIVAL_VOICE],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return r.returncode == 0 and b"rror" not in r.stderr


def key_spans(words):
    """The sentence as plain words, and the (first, last) word index of each key word: each
    word of a key on its own, so that "web duster" is heard as two words."""
    plain_words, spans = [], []
    for i, part in enumerate(re.split(r"[{}]", words)):
        found = re.findall(r"[A-Za-z']+", part)
        if i % 2 == 1:
            spans += [(len(plain_words) + k, len(plain_words) + k) for k in range(len(found))]
        plain_words += found
    return plain_words, spans


def plain(words):
    return re.sub(r"[{}]", "", words)


# Festival says the sentence, saves it and tells where each word starts and ends.
WORD_TIMES = """(%s)
(set! utt (utt.synth (Utterance Text "%s")))
(utt.save.wave utt "%s" 'riff)
(mapcar (lambda (w) (format t "%%s %%f %%f\n" (item.name w)
  (item.feat w "R:SylStructure.daughter1.daughter1.R:Segment.p.end") (item.feat w "word_end")))
  (utt.relation.items utt 'Word))
"""


def festival_with_slow_keys(tools, words, tmp, out_wav):
    """The whole sentence in one breath, so that it keeps its tune, then each key word
    stretched to KEY_STRETCH its length (sox's tempo keeps the pitch)."""
    text = plain(words).replace('"', "")
    raw = os.path.join(tmp, "sentence.wav")
    script = os.path.join(tmp, "words.scm")
    with open(script, "w", encoding="utf-8") as f:
        f.write(WORD_TIMES % (FESTIVAL_VOICE, text, raw))
    r = subprocess.run([tools["festival"], "--batch", script], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError("festival failed: %s" % r.stderr.decode(errors="replace"))
    times = [line.split() for line in r.stdout.decode().splitlines() if len(line.split()) == 3]
    names, spans = key_spans(words)
    if [t[0].lower() for t in times] != [n.lower() for n in names] or not spans:
        run([tools["sox"], "-R", "-D", raw, out_wav])
        return
    # Cut points: the sentence's start, each key word's start and end, the sentence's end.
    pieces, at = [], 0.0
    for first, last in spans:
        start, end = float(times[first][1]), float(times[last][2])
        pieces.append((at, start, False))
        pieces.append((start, end, True))
        at = end
    pieces.append((at, None, False))
    parts = []
    for i, (start, end, key) in enumerate(pieces):
        if end is not None and end - start < 0.02:
            continue  # two key words side by side
        part = os.path.join(tmp, "part%d.wav" % i)
        trim = ["trim", "%.3f" % start] + (["=%.3f" % end] if end is not None else [])
        effects = ["tempo", "-s", "%.3f" % (1.0 / KEY_STRETCH)] if key else []
        # A few milliseconds of fade at each cut, so that no join clicks.
        effects += ["fade", "q", "0.006" if i else "0", "-0", "0.006" if end is not None else "0"]
        run([tools["sox"], "-R", "-D", raw, part] + trim + effects)
        parts.append(part)
    run([tools["sox"], "-R", "-D"] + parts + [out_wav])


def espeak_with_slow_keys(tools, words, speaker, out_wav):
    """espeak-ng reads the key words slower through its SSML prosody."""
    ssml = re.sub(r"\{([^}]*)\}", lambda m: '<prosody rate="%d%%">%s</prosody>'
                  % (100 / KEY_STRETCH, m.group(1)), words)
    run([tools["espeak"], "-m"] + SPEAKERS[speaker]["espeak"] + ["-w", out_wav,
                                                                  "<speak>%s</speak>" % ssml])


def speak(tools, words, speaker, tmp, out_wav):
    """words in the speaker's voice at the pack's rate, the key words slower, trimmed of
    silence, then padded."""
    sp = SPEAKERS[speaker]
    raw = os.path.join(tmp, "raw.wav")
    if tools.get("voice") == "festival" and tools.get("festival"):
        festival_with_slow_keys(tools, words, tmp, raw)
    else:
        espeak_with_slow_keys(tools, words, speaker, raw)
    effects = []
    if sp["pitch"]:
        effects += ["pitch", str(sp["pitch"])]
    if sp["tempo"] != 1.0:
        effects += ["tempo", "-s", "%.2f" % sp["tempo"]]
    run([tools["sox"], "-R", "-D", raw, "-r", RATE, "-b", "16", "-c", "1", out_wav] + effects +
        ["silence", "1", "0.02", "0.1%", "reverse", "silence", "1", "0.02", "0.1%", "reverse",
         "pad", "0.05", "0.1"])


def at_loudness(tools, wav, tmp, out_mp3, target):
    """Encodes a sound at the target loudness. sox's limiter, which keeps the peaks from
    clipping, takes a little of each gain back, so the gain is corrected on what the encoded
    file measures."""
    level = loudness.lufs(tools["sox"], wav)
    total = 0.0
    for attempt in range(4):
        total += target - level
        loud = os.path.join(tmp, "loud%d.wav" % attempt)
        run([tools["sox"], "-R", "-D", wav, loud, "gain", "-l", "%.2f" % total])
        encode(tools, loud, out_mp3)
        level = loudness.lufs(tools["sox"], out_mp3)
        if abs(level - target) < 0.3:
            break


def catalogue():
    specs = [("voice", n) for n in VOICE_FILES] + [("girl", n) for n in GIRL_VOICES]
    specs += [("effect", n) for n in EFFECTS] + [("song", n) for n in SONGS]
    return specs


def spoken_words(name):
    """The sentence a voice file says, its key words in braces."""
    return SPOKEN[name]


def voices():
    """Every voice file with its words, for the manifest."""
    out = {n: plain(SPOKEN[n]) for n in VOICE_FILES}
    out.update({n: w for n, (w, _) in GIRL_VOICES.items()})
    return out


def make(out, tools, spec):
    kind, name = spec
    tmp = tempfile.mkdtemp(prefix="brisella-sound-")
    try:
        wav = os.path.join(tmp, "out.wav")
        if kind in ("voice", "girl"):
            if kind == "voice":
                words, speaker = spoken_words(name), "narrator"
            else:
                words, speaker = GIRL_VOICES[name]
            speak(tools, words, speaker, tmp, wav)
            at_loudness(tools, wav, tmp, os.path.join(out, name), VOICE_LUFS)
        elif kind == "effect":
            sox_layers(tools, tmp, EFFECTS[name], wav)
            at_loudness(tools, wav, tmp, os.path.join(out, name), EFFECT_LUFS[name])
        else:
            song(tools, tmp, SONGS[name], wav)
            encode(tools, wav, os.path.join(out, name), "128")
    finally:
        shutil.rmtree(tmp)
    return name
