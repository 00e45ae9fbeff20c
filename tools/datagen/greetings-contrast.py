#!/usr/bin/python3
# greetings-contrast.py [BUILD [DATA]]: how far the greetings' letters stand
# out from what they cross, over each plate's whole swing, at 800x600.
#
# For each greetings plate (quillon-datagen --greetings) it captures 16
# frames spread over the plate's part twice: as the production draws them,
# and with every greetings plate black, which leaves what the letters cross.
# The plate's letters are found on the screen along the text effect's own
# geometry (a fifth of the screen each way, turned about the screen's
# lower-left corner by 60 x progress - 30 degrees, give or take its shake of
# up to 2 degrees, taken as the one that fits the frame best). For the
# letters' cores it prints the contrast ratio (L1 + 0.05) / (L2 + 0.05) of
# each pixel against the same pixel without the plate, L the relative
# luminance of sRGB: per plate the 10th percentile's lowest and median over
# the frames, how many frames reach 4.5 : 1, and, for those that do not,
# that figure beside the most any plate could reach there (pure white,
# 1.05 / (L2 + 0.05) at the 90th percentile of what is crossed): the plate
# is added onto the scene, so it can only brighten what is below.
#
# Needs python3-numpy and python3-pil; about a minute.
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '../../build'))
data = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, '../../data'))
W, H, STEPS = 800, 600, 16
capture_tool = os.path.join(build, 'quillon-capture')


def luminance(rgb):
    c = rgb.astype(np.float64) / 255.0
    c = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return 0.2126 * c[..., 0] + 0.7152 * c[..., 1] + 0.0722 * c[..., 2]


def frames(data_folder, start, end, folder):
    # STEPS frames at progress (i + 0.5) / STEPS of the part.
    work = tempfile.mkdtemp()
    os.symlink(data_folder, os.path.join(work, 'data'))
    step = (end - start) / STEPS
    subprocess.run([capture_tool, '-q', '--from', '%.6f' % (start + step / 2), '--fps', '%.6f' % (1 / step),
                    '--to', '%.6f' % end, '-o', folder + '/'], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(work)
    return [luminance(np.asarray(Image.open(os.path.join(folder, '%06d.png' % i)).convert('RGB')))
            for i in range(STEPS)]


def main():
    plates = [line.split() for line in subprocess.check_output(
        [os.path.join(build, 'quillon-datagen'), '--greetings'], text=True).splitlines()]
    scratch = tempfile.mkdtemp()
    # The production's data with every greetings plate black.
    black = os.path.join(scratch, 'black')
    for root, _, files in os.walk(data):
        folder = os.path.join(black, os.path.relpath(root, data))
        os.makedirs(folder, exist_ok=True)
        for name in files:
            if os.path.join(os.path.relpath(root, data), name).lstrip('./') in [p[0] for p in plates]:
                Image.new('RGB', (512, 512)).save(os.path.join(folder, name), 'JPEG')
            else:
                os.symlink(os.path.join(root, name), os.path.join(folder, name))
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float64)
    X, Y = (xs + 0.5) / W * 5, (H - ys - 0.5) / H * 5  # the text effect's 5 x 5 square
    reached = total = 0
    for n, (file, start, end, *names) in enumerate(plates):
        start, end = float(start), float(end)
        shown = frames(data, start, end, os.path.join(scratch, '%d-shown' % n))
        under = frames(black, start, end, os.path.join(scratch, '%d-under' % n))
        plate = np.asarray(Image.open(os.path.join(data, file)).convert('L'), dtype=np.float64) / 255.0
        tenth, below = [], []
        for i in range(STEPS):
            progress = (i + 0.5) / STEPS
            best = None
            for shake in (-2, -1, 0, 1):
                a = np.radians(shake + progress * 60 - 30)
                u = np.cos(a) * X + np.sin(a) * Y - 2
                v = -np.sin(a) * X + np.cos(a) * Y - 2
                on = (u >= 0) & (u < 1) & (v >= 0) & (v < 1)
                cover = np.where(on, plate[np.clip(((1 - v) * 512).astype(int), 0, 511),
                                           np.clip((u * 512).astype(int), 0, 511)], 0.0)
                fit = (cover * (shown[i] - under[i])).sum()
                if best is None or fit > best[0]:
                    best = (fit, cover >= 0.8)
            core = best[1]
            if core.sum() < 50:
                continue
            ratio = np.percentile((shown[i][core] + 0.05) / (under[i][core] + 0.05), 10)
            tenth.append(ratio)
            if ratio < 4.5:
                below.append('%.1f/%.1f' % (ratio, 1.05 / (np.percentile(under[i][core], 90) + 0.05)))
        reached += sum(r >= 4.5 for r in tenth)
        total += len(tenth)
        print('%-19s %-21s lowest %5.2f median %5.2f, 4.5 : 1 in %2d of %d frames; below it (as drawn/at most): %s'
              % (file, ' '.join(names), min(tenth), float(np.median(tenth)), sum(r >= 4.5 for r in tenth),
                 len(tenth), ' '.join(below) or '-'))
    print('4.5 : 1 or more for 90 %% of the letters in %d of %d frames' % (reached, total))
    shutil.rmtree(scratch)


main()
