#!/usr/bin/python3
"""Draws the program's own pictures into resources/pictures/.

    /usr/bin/python3 scripts/make_pictures.py

zulcover.bmp   cover shown while no image is loaded, 319 x 239, 8 bits (256 colours)
zulinfo.bmp    picture of the About box, 281 x 144, 8 bits
showicon.png   the program's icon, 32 x 32, 16 colours
helpcursor.png the context-help cursor, 32 x 32, black and white with transparency
               (hot spot at the top-left pixel, the tip of the arrow)

and the desktop's icons of the program into resources/desktop/icons/:

hicolor/NxN/apps/kavelund.png  the icon in the hicolor theme's sizes, true colour with an
               alpha channel (the same dusk landscape in a slide frame as showicon.png)

The output is deterministic; the files are committed, so the script only needs to run again
when the pictures change.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFont

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "pictures")
ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "desktop", "icons")
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"
FONT_PLAIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def landscape(w, h):
    """A dusk sky over layered hills with a low sun, drawn in true colour."""
    img = Image.new("RGB", (w, h))
    px = img.load()
    top, mid, low = (18, 32, 86), (120, 70, 140), (250, 170, 90)
    sun_x, sun_y, sun_r = w * 0.68, h * 0.58, h * 0.16
    for y in range(h):
        t = y / (h - 1)
        sky = lerp(top, mid, t / 0.55) if t < 0.55 else lerp(mid, low, (t - 0.55) / 0.45)
        for x in range(w):
            d = math.hypot(x - sun_x, y - sun_y)
            glow = max(0.0, 1.0 - d / (sun_r * 3.2))
            c = lerp(sky, (255, 230, 150), glow * glow * 0.8)
            if d < sun_r:
                c = (255, 236, 170)
            px[x, y] = c
    draw = ImageDraw.Draw(img)
    hills = [
        (0.62, 0.07, 2.1, 0.3, (64, 52, 110)),
        (0.72, 0.06, 3.3, 1.7, (40, 40, 84)),
        (0.83, 0.05, 4.6, 0.9, (22, 26, 58)),
    ]
    for base, amp, freq, phase, colour in hills:
        pts = [(x, h * (base - amp * math.sin(freq * x / w * math.pi + phase))) for x in range(0, w + 1)]
        draw.polygon(pts + [(w, h), (0, h)], fill=colour)
    # a faint frame, as around a slide
    draw.rectangle([0, 0, w - 1, h - 1], outline=(230, 220, 200))
    draw.rectangle([3, 3, w - 4, h - 4], outline=(90, 80, 120))
    return img


def centred_text(draw, w, y, text, font, fill, shadow):
    box = draw.textbbox((0, 0), text, font=font)
    x = (w - (box[2] - box[0])) // 2 - box[0]
    draw.text((x + 2, y + 2), text, font=font, fill=shadow)
    draw.text((x, y), text, font=font, fill=fill)


def save_8bit_bmp(img, name):
    pal = img.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    path = os.path.join(OUT, name)
    pal.save(path, format="BMP")
    check = Image.open(path)
    assert check.mode == "P" and check.size == img.size, (name, check.mode, check.size)


def cover():
    w, h = 319, 239
    img = landscape(w, h)
    d = ImageDraw.Draw(img)
    centred_text(d, w, 34, "Kavelund", ImageFont.truetype(FONT_BOLD, 44), (255, 248, 225), (20, 16, 40))
    centred_text(d, w, 92, "Image catalog system", ImageFont.truetype(FONT_PLAIN, 15), (240, 230, 250), (20, 16, 40))
    save_8bit_bmp(img, "zulcover.bmp")


def about():
    w, h = 281, 144
    img = landscape(w, h)
    d = ImageDraw.Draw(img)
    centred_text(d, w, 18, "Kavelund", ImageFont.truetype(FONT_BOLD, 36), (255, 248, 225), (20, 16, 40))
    centred_text(d, w, 66, "view  \u00b7  convert  \u00b7  catalog", ImageFont.truetype(FONT_PLAIN, 12),
                 (240, 230, 250), (20, 16, 40))
    save_8bit_bmp(img, "zulinfo.bmp")


def icon():
    big = landscape(128, 128)
    d = ImageDraw.Draw(big)
    d.rectangle([0, 0, 127, 127], outline=(250, 245, 230), width=10)
    d.rectangle([0, 0, 127, 127], outline=(30, 30, 40), width=3)
    small = big.resize((32, 32), Image.Resampling.LANCZOS)
    small = small.quantize(colors=16, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    small.save(os.path.join(OUT, "showicon.png"))


def desktop_icons():
    """The slide-framed landscape, drawn four times larger and reduced, with a soft shadow
    so that it stands on light and dark panels alike."""
    for size in ICON_SIZES:
        big = size * 4
        margin = big // 16
        art = big - 2 * margin
        pic = landscape(art, art)
        d = ImageDraw.Draw(pic)
        d.rectangle([0, 0, art - 1, art - 1], outline=(250, 245, 230), width=max(4, art // 13))
        d.rectangle([0, 0, art - 1, art - 1], outline=(30, 30, 40), width=max(2, art // 43))
        canvas = Image.new("RGBA", (big, big), (0, 0, 0, 0))
        shadow = Image.new("RGBA", (art, art), (0, 0, 0, 90))
        canvas.paste(shadow, (margin + big // 40, margin + big // 40))
        canvas.paste(pic.convert("RGBA"), (margin, margin))
        icon = canvas.resize((size, size), Image.Resampling.LANCZOS)
        folder = os.path.join(ICONS, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        icon.save(os.path.join(folder, "kavelund.png"), optimize=True)


def help_cursor():
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    arrow = [(0, 0), (0, 16), (4, 12), (7, 19), (10, 18), (7, 11), (12, 11)]
    d.polygon(arrow, fill=(255, 255, 255, 255), outline=(0, 0, 0, 255))
    font = ImageFont.truetype(FONT_BOLD, 16)
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            d.text((16 + dx, 3 + dy), "?", font=font, fill=(255, 255, 255, 255))
    d.text((16, 3), "?", font=font, fill=(0, 0, 0, 255))
    # black and white only: every pixel fully opaque black or white, or transparent
    px = img.load()
    for y in range(32):
        for x in range(32):
            r, g, b, a = px[x, y]
            if a < 128:
                px[x, y] = (0, 0, 0, 0)
            else:
                v = 255 if (r + g + b) / 3 >= 128 else 0
                px[x, y] = (v, v, v, 255)
    img.save(os.path.join(OUT, "helpcursor.png"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    cover()
    about()
    icon()
    help_cursor()
    desktop_icons()
