"""Property lists of the pack: the three particle effects and the strings table."""
import os
import plistlib

from . import translations

# GL blend factors as the particle files store them.
GL_ONE = 1
GL_SRC_ALPHA = 770
GL_ONE_MINUS_SRC_ALPHA = 771


def emitter(**over):
    """The common particle-designer keys with quiet defaults; each effect overrides a few."""
    d = {
        "maxParticles": 50, "angle": 90.0, "angleVariance": 0.0, "duration": -1.0,
        "blendFuncSource": GL_SRC_ALPHA, "blendFuncDestination": GL_ONE_MINUS_SRC_ALPHA,
        "startColorRed": 1.0, "startColorGreen": 1.0, "startColorBlue": 1.0,
        "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.0,
        "startColorVarianceBlue": 0.0, "startColorVarianceAlpha": 0.0,
        "finishColorRed": 1.0, "finishColorGreen": 1.0, "finishColorBlue": 1.0,
        "finishColorAlpha": 0.0,
        "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0,
        "finishColorVarianceBlue": 0.0, "finishColorVarianceAlpha": 0.0,
        "startParticleSize": 20.0, "startParticleSizeVariance": 0.0,
        "finishParticleSize": 5.0, "finishParticleSizeVariance": 0.0,
        "sourcePositionx": 0.0, "sourcePositiony": 0.0,
        "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
        "rotationStart": 0.0, "rotationStartVariance": 0.0,
        "rotationEnd": 0.0, "rotationEndVariance": 0.0,
        "emitterType": 0, "gravityx": 0.0, "gravityy": 0.0,
        "speed": 100.0, "speedVariance": 0.0,
        "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0,
        "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
        "particleLifespan": 1.0, "particleLifespanVariance": 0.0,
        "emissionRate": 50.0, "textureFileName": "", "positionType": 0,
    }
    for k, v in over.items():
        if k not in d:
            raise KeyError("unknown particle key %s" % k)
        d[k] = float(v) if isinstance(d[k], float) else v
    return d


PARTICLES = {
    # A small golden sparkle burst where the child did something right; ends by itself.
    "eventPartical1.plist": emitter(
        maxParticles=60, duration=0.25, emissionRate=240, angle=90, angleVariance=180,
        speed=170, speedVariance=60, gravityy=-120, particleLifespan=0.8,
        particleLifespanVariance=0.25, startParticleSize=30, startParticleSizeVariance=10,
        finishParticleSize=6, startColorRed=1.0, startColorGreen=0.9, startColorBlue=0.4,
        startColorVarianceGreen=0.1, startColorVarianceBlue=0.3, finishColorRed=1.0,
        finishColorGreen=0.6, finishColorBlue=0.9, finishColorAlpha=0.0,
        rotationStartVariance=180, rotationEnd=180, rotationEndVariance=90,
        sourcePositionVariancex=10, sourcePositionVariancey=10,
        blendFuncSource=GL_SRC_ALPHA, blendFuncDestination=GL_ONE,
        textureFileName="Particle_Star.png"),
    # Confetti stars raining from the top edge over the whole width; ends by itself.
    "PhaseCompleteParticle.plist": emitter(
        maxParticles=320, duration=1.2, emissionRate=260, angle=270, angleVariance=25,
        speed=160, speedVariance=80, gravityy=-180, particleLifespan=3.4,
        particleLifespanVariance=0.6, sourcePositionVariancex=512, sourcePositionVariancey=10,
        startParticleSize=34, startParticleSizeVariance=12, finishParticleSize=24,
        finishParticleSizeVariance=8, startColorRed=0.9, startColorGreen=0.5,
        startColorBlue=0.6, startColorVarianceRed=0.1, startColorVarianceGreen=0.5,
        startColorVarianceBlue=0.4, finishColorRed=1.0, finishColorGreen=0.8,
        finishColorBlue=0.9, finishColorAlpha=0.2, rotationStartVariance=180,
        rotationEnd=360, rotationEndVariance=180, tangentialAccelVariance=40,
        blendFuncSource=GL_SRC_ALPHA, blendFuncDestination=GL_ONE_MINUS_SRC_ALPHA,
        textureFileName="Particle_Confetti.png"),
    # A fine endless mist out of the spray nozzle (the level mirrors it to the left).
    "spray.plist": emitter(
        maxParticles=120, duration=-1, emissionRate=160, angle=0, angleVariance=12,
        speed=230, speedVariance=50, particleLifespan=0.45, particleLifespanVariance=0.15,
        startParticleSize=10, startParticleSizeVariance=4, finishParticleSize=42,
        finishParticleSizeVariance=10, startColorRed=0.85, startColorGreen=0.95,
        startColorBlue=1.0, startColorAlpha=0.8, finishColorRed=0.7, finishColorGreen=0.9,
        finishColorBlue=1.0, finishColorAlpha=0.0, sourcePositionVariancey=3,
        blendFuncSource=GL_SRC_ALPHA, blendFuncDestination=GL_ONE,
        textureFileName="Particle_Mist.png"),
}

LANGUAGE_COUNT = 55
ENGLISH = 13
# Language indexes of the chooser: zh, fr, de, es, ru, ko, ja, nl, ar, hi.
ZH, FR, DE, ES, RU, KO, JA, NL, AR, HI = 54, 19, 10, 15, 41, 29, 26, 34, 2, 21

# Each language of the chooser named in its own script, in the chooser's button order.
LANGUAGE_NAMES = {
    ZH: "中文", FR: "Français", DE: "Deutsch", ES: "Español", RU: "Русский", KO: "한국어",
    JA: "日本語", NL: "Nederlands", AR: "العربية", HI: "हिन्दी", ENGLISH: "English",
}

# The English texts the game looks up; each other language's come from its table in
# assets/languages/ (gen/translations.py).
KEYS = [
    "Take the", "to collect", "and put them into the", "and clean the",
    "You did a wonderful job!!",
    # The questions of the quit and start-over popup.
    "Are you sure you want to quit?", "Are you sure to start over? All changes will be Lost",
]

# The codes of the language indexes, the same table as the game's (Classes/app/MultiLanguage.cpp).
CODES = ["ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
         "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
         "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
         "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh"]
assert len(CODES) == LANGUAGE_COUNT and CODES[ENGLISH] == "en"


def _strings():
    """Each key's texts by language index, from the languages' tables."""
    out = {key: {} for key in KEYS}
    for code, table in translations.load().items():
        if code not in CODES:
            raise translations.TableError("languages/%s.txt: %r is not a language code of the game"
                                          % (code, code))
        texts = translations.require(code, table, "labels", KEYS)
        for key in KEYS:
            out[key][CODES.index(code)] = texts[key]
    return out


STRINGS = _strings()


def strings_table():
    table = {}
    for key, known in STRINGS.items():
        table[key] = [known.get(i, key) for i in range(LANGUAGE_COUNT)]
        table[key][ENGLISH] = key
    return table


def write_plist(path, obj):
    with open(path, "wb") as f:
        plistlib.dump(obj, f, fmt=plistlib.FMT_XML, sort_keys=True)


def build(out):
    names = []
    for name, d in PARTICLES.items():
        write_plist(os.path.join(out, name), d)
        names.append(name)
    write_plist(os.path.join(out, "MultiLanguage.plist"), strings_table())
    names.append("MultiLanguage.plist")
    return names


def particle_textures():
    return sorted({d["textureFileName"] for d in PARTICLES.values()})
