"""Integrated loudness (LUFS) of a sound file: sox decodes it to 48 kHz and applies the two
K-weighting filters, and the gated mean of 400 ms blocks gives the loudness (ITU-R BS.1770).
Used by the generator to bring every voice to one loudness and by the pack's check."""
import array
import math
import subprocess

RATE = 48000
# K-weighting at 48 kHz: a high shelf for the head, then a high-pass (RLB).
SHELF = ["biquad", "1.53512485958697", "-2.69169618940638", "1.19839281085285",
         "1.0", "-1.69065929318241", "0.73248077421585"]
HIGHPASS = ["biquad", "1.0", "-2.0", "1.0", "1.0", "-1.99004745483398", "0.99007225036621"]


def samples(sox, path, weighted):
    """The file as 48 kHz mono floats, K-weighted when asked."""
    cmd = [sox, "-R", "-D", path, "-t", "f32", "-r", str(RATE), "-c", "1", "-"]
    if weighted:
        cmd += SHELF + HIGHPASS
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError("%s: sox cannot read it: %s" % (path, r.stderr.decode(errors="replace")))
    a = array.array("f")
    a.frombytes(r.stdout[:len(r.stdout) // 4 * 4])
    return a


def lufs(sox, path):
    """Integrated loudness in LUFS; -inf for silence."""
    x = samples(sox, path, True)
    block, hop = int(0.4 * RATE), int(0.1 * RATE)
    powers = []
    if len(x) < block:
        powers.append(sum(v * v for v in x) / max(1, len(x)))
    for start in range(0, len(x) - block + 1, hop):
        seg = x[start:start + block]
        powers.append(sum(v * v for v in seg) / block)

    def loudness(ps):
        m = sum(ps) / len(ps) if ps else 0.0
        return -0.691 + 10 * math.log10(m) if m > 0 else float("-inf")

    gated = [p for p in powers if loudness([p]) > -70.0]
    if not gated:
        return float("-inf")
    relative = loudness(gated) - 10.0
    gated = [p for p in gated if loudness([p]) > relative]
    return loudness(gated)


def duration(sox, path):
    return len(samples(sox, path, False)) / float(RATE)


def peak(sox, path):
    x = samples(sox, path, False)
    return max((abs(v) for v in x), default=0.0)
