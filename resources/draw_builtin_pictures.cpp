// Draws the built-in pictures under resources/ (default logo, window icon,
// record and template tree pictures). Not part of the build: the PNG and JPEG
// files it writes are committed, and this program is kept so that they can
// be redrawn. Build and run from the repository root:
//
//   g++ -std=c++20 -fPIC -Isrc resources/draw_builtin_pictures.cpp \
//       src/platform/jpeg.cpp $(pkg-config --cflags --libs Qt6Gui) -ljpeg \
//       -o /tmp/draw_builtin_pictures
//   QT_QPA_PLATFORM=offscreen /tmp/draw_builtin_pictures resources
#include "platform/jpeg.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

QImage canvas(int w, int h, bool transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A QImage built from a size has uninitialised pixels, so every picture depends on this fill.
    // The logo needs the opaque white because JPEG has no alpha.
    image.fill(transparent ? Qt::transparent : Qt::white);
    return image;
}

// An ultrasound sector: the fan that a curved probe's picture has, with its
// apex at `apex`, opening downwards by `halfAngle` degrees on each side.
QPainterPath sector(QPointF apex, qreal radius, qreal halfAngle)
{
    QPainterPath path(apex);
    const QRectF box(apex.x() - radius, apex.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles counter-clockwise from three o'clock, so -90 points straight down. A
    // halfAngle of 38 starts at -128, lower left, and sweeps 76 degrees to -52, lower right. arcTo
    // first draws the line from the apex to the start of the arc, and closing the path adds the
    // other side.
    path.arcTo(box, -90 - halfAngle, 2 * halfAngle);
    path.closeSubpath();
    return path;
}

// Uniting the two bars leaves a single outline. Added as separate shapes, their edges would show
// inside the cross when drawLogo strokes its border.
QPainterPath roundedCross(QPointF centre, qreal length, qreal width, qreal corner)
{
    QPainterPath vertical, horizontal;
    vertical.addRoundedRect(QRectF(centre.x() - width / 2, centre.y() - length / 2, width, length),
                            corner, corner);
    horizontal.addRoundedRect(QRectF(centre.x() - length / 2, centre.y() - width / 2, length, width),
                              corner, corner);
    return vertical.united(horizontal);
}

// Paints from back to front, so the order of the blocks decides what covers what. The centre is
// (120, 120), and the fan, probe and cross are all placed relative to it.
QImage drawLogo()
{
    const int size = 240;
    QImage image = canvas(size, size, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    const QColor blue(0x15, 0x65, 0xC0);
    const QColor red(0xD3, 0x2F, 0x2F);

    // Disc with a soft blue ground.
    QRadialGradient ground(c, 112);
    ground.setColorAt(0.0, QColor(0xF4, 0xF9, 0xFF));
    ground.setColorAt(1.0, QColor(0xD6, 0xE7, 0xFA));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawEllipse(c, 110, 110);

    // Ultrasound fan from the top of the disc, with its echo arcs.
    p.save();
    QPainterPath disc;
    disc.addEllipse(c, 110, 110);
    // The apex lies at y = 36 and the fan's radius is 210, so it would reach y = 246, below the
    // 240-pixel image. The clip makes the disc's edge, at y = 230, the lower end of the fan and
    // also trims the ends of the widest arc.
    p.setClipPath(disc);
    const QPointF apex(c.x(), c.y() - 84);
    QLinearGradient fanFill(apex, QPointF(c.x(), c.y() + 110));
    fanFill.setColorAt(0.0, QColor(0x90, 0xC2, 0xF0));
    fanFill.setColorAt(1.0, QColor(0xC4, 0xDD, 0xF6));
    p.setBrush(fanFill);
    p.drawPath(sector(apex, 210, 38));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 5; ++i) {
        const qreal r = 36.0 * i;
        QPen arcPen(QColor(0xFF, 0xFF, 0xFF, 230), 4.5, Qt::SolidLine, Qt::RoundCap);
        p.setPen(arcPen);
        // drawArc takes sixteenths of a degree, unlike arcTo, hence the factor 16. The arcs span
        // 34 degrees on each side against the fan's 38, which leaves room for the round caps even
        // at the smallest radius, 36.
        p.drawArc(QRectF(apex.x() - r, apex.y() - r, 2 * r, 2 * r), (-90 - 34) * 16, 68 * 16);
    }
    // Drops the clip. Left in place, it would cut the outer ring, which extends beyond the disc's
    // radius of 110.
    p.restore();

    // The probe at the fan's apex.
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    // Spans y = 23 to 37, so it just covers the fan's tip at 36.
    p.drawRoundedRect(QRectF(apex.x() - 20, apex.y() - 13, 40, 14), 5, 5);

    // Red cross with a white border, over the fan.
    const QPainterPath cross = roundedCross(QPointF(c.x(), c.y() + 10), 124, 42, 6);
    // The stroke is centred on the outline, 4 pixels to each side. The red fill drawn afterwards
    // hides the inner half, so the visible border is 4 pixels wide; filling first would let the
    // border eat into the red.
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cross);
    // Runs from y = 68 to 192, exactly the cross's height: its centre is at 130 and its length is
    // 124.
    QLinearGradient crossFill(QPointF(c.x(), c.y() - 52), QPointF(c.x(), c.y() + 72));
    crossFill.setColorAt(0.0, red.lighter(112));
    crossFill.setColorAt(1.0, red.darker(108));
    p.setPen(Qt::NoPen);
    p.setBrush(crossFill);
    p.drawPath(cross);

    // Outer ring.
    p.setPen(QPen(blue, 9));
    p.setBrush(Qt::NoBrush);
    // A pen of 9 at radius 111 covers 106.5 to 115.5. That hides the rim of the disc and the
    // clipped end of the fan, and still fits the half width of 120.
    p.drawEllipse(c, 111, 111);
    p.setPen(QPen(QColor(0x90, 0xC2, 0xF0), 2));
    p.drawEllipse(c, 103, 103);
    return image;
}

// The canvas is transparent so that the corners outside the rounded square stay see-through in the
// PNG.
QImage drawWindowIcon()
{
    QImage image = canvas(64, 64, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 64);
    back.setColorAt(0.0, QColor(0x1E, 0x88, 0xE5));
    back.setColorAt(1.0, QColor(0x0D, 0x47, 0xA1));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(1, 1, 62, 62), 12, 12);

    // Fan with echo arcs below a probe.
    const QPointF apex(32, 15);
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(1, 1, 62, 62), 12, 12);
    p.setClipPath(clip);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawPath(sector(apex, 46, 40));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        // Gives radii 14, 26 and 38, all inside the fan's 46.
        const qreal r = 12.0 * i + 2;
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(apex.x() - r, apex.y() - r, 2 * r, 2 * r), (-90 - 36) * 16, 72 * 16);
    }
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(22, 7, 20, 8), 3, 3);

    // Small red cross in a white badge, bottom right.
    p.setBrush(Qt::white);
    // Comes after the fan so that it covers the fan's lower right part. The badge has radius 11
    // and the cross arms reach 7.5, leaving a white rim of at least 3.5 at their tips.
    p.drawEllipse(QPointF(49, 49), 11, 11);
    p.setBrush(QColor(0xD3, 0x2F, 0x2F));
    p.drawPath(roundedCross(QPointF(49, 49), 15, 5.5, 1));
    return image;
}

// 16 x 16 tree pictures. A selected picture is the plain one, brighter, on
// a rounded highlight so that the chosen node stands out.
void highlight(QPainter& p)
{
    p.setPen(QPen(QColor(0xE0, 0x8E, 0x0B), 1));
    p.setBrush(QColor(0xFF, 0xE8, 0xA3));
    // With a pen 1 wide, edges at 0.5 and 15.5 fill whole pixel rows and columns, so they stay
    // sharp under antialiasing. The other tree shapes use half coordinates for the same reason.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
}

void drawPerson(QPainter& p, QColor body, QColor outline, bool female)
{
    p.setPen(QPen(outline, 1));
    p.setBrush(body);
    if (female) {
        // Hair framing the head, and a dress widening to the hem.
        p.setBrush(outline);
        p.drawEllipse(QRectF(4.5, 1.0, 7, 7.5));
        // The face goes over the larger hair ellipse, which stays visible as a rim around it. Its
        // colour is derived from body, so a brighter body also brightens the face.
        p.setBrush(body.lighter(135));
        p.drawEllipse(QRectF(5.5, 2.5, 5, 5));
        p.setBrush(body);
        QPainterPath dress;
        dress.moveTo(6.0, 9.0);
        dress.lineTo(10.0, 9.0);
        dress.lineTo(13.5, 15.0);
        dress.lineTo(2.5, 15.0);
        dress.closeSubpath();
        p.drawPath(dress);
    } else {
        p.setBrush(body.lighter(135));
        p.drawEllipse(QRectF(5.0, 1.5, 6, 6));
        p.setBrush(body);
        QPainterPath torso;
        torso.moveTo(2.5, 15.0);
        torso.lineTo(2.5, 12.0);
        // The two curves mirror each other about x = 8. Their handles at y = 8.5 are level with
        // the meeting point, so the shoulders join without a kink.
        torso.cubicTo(2.5, 9.5, 4.5, 8.5, 8.0, 8.5);
        torso.cubicTo(11.5, 8.5, 13.5, 9.5, 13.5, 12.0);
        torso.lineTo(13.5, 15.0);
        torso.closeSubpath();
        p.drawPath(torso);
    }
}

// The open form needs its drawing order: back, sheet, flap. The sheet starts at y = 6.5 and the
// flap at y = 8, so only a narrow strip of the sheet shows above the flap.
void drawFolder(QPainter& p, bool open, bool selected)
{
    const QColor back = selected ? QColor(0xF5, 0xB7, 0x28) : QColor(0xE0, 0xA1, 0x1B);
    const QColor front = selected ? QColor(0xFF, 0xD9, 0x5C) : QColor(0xFB, 0xC8, 0x3B);
    const QColor edge(0x9C, 0x6B, 0x0A);
    p.setPen(QPen(edge, 1));
    p.setBrush(back);
    QPainterPath body;
    body.moveTo(1.5, 3.5);
    body.lineTo(6.0, 3.5);
    body.lineTo(7.5, 5.0);
    body.lineTo(14.5, 5.0);
    body.lineTo(14.5, 13.5);
    body.lineTo(1.5, 13.5);
    body.closeSubpath();
    p.drawPath(body);
    if (open) {
        // A sheet inside and the front flap tipped forward.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 6.5, 9, 5));
        p.setBrush(front);
        QPainterPath flap;
        flap.moveTo(4.0, 8.0);
        flap.lineTo(15.5, 8.0);
        flap.lineTo(13.0, 13.5);
        flap.lineTo(1.5, 13.5);
        flap.closeSubpath();
        p.drawPath(flap);
    } else {
        p.setBrush(front);
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
}

// Being selected changes only the colour of the text lines; the page and its folded corner stay
// the same.
void drawDocument(QPainter& p, bool selected)
{
    const QColor edge(0x5F, 0x6B, 0x7A);
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.drawPath(page);
    p.setBrush(QColor(0xDD, 0xE3, 0xEA));
    QPainterPath fold;
    fold.moveTo(9.5, 1.5);
    fold.lineTo(9.5, 4.5);
    fold.lineTo(12.5, 4.5);
    fold.closeSubpath();
    p.drawPath(fold);
    p.setPen(QPen(selected ? QColor(0x1E, 0x6F, 0xD9) : QColor(0x8A, 0x96, 0xA3), 1));
    for (int y : {6, 8, 10, 12})
        p.drawLine(QPointF(5, y + 0.5), QPointF(y == 6 ? 8.5 : 11, y + 0.5));
}

// Runs draw on a fresh 16 x 16 canvas, after the highlight so that the picture lies on top of it.
// highlight leaves its own pen and brush set, so draw must choose both itself, as the functions
// above do.
template <typename Draw>
QImage tiny(bool selected, Draw draw)
{
    QImage image = canvas(16, 16, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (selected)
        highlight(p);
    draw(p);
    return image;
}

// Converts from premultiplied to straight alpha, the form PNG stores. A failure is reported here
// and returned, leaving the caller to decide whether to go on.
bool savePng(const QImage& image, const QString& path)
{
    if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

// The output folder and its tree subfolder must exist beforehand, since opening or saving a file
// does not create folders. A logo failure ends the run at once, whereas PNG failures are collected
// in ok and show up in the exit code.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources");

    const QByteArray logo = wolan::jpeg::encode(drawLogo(), 90);
    QFile logoFile(out + QStringLiteral("/default_logo.jpg"));
    if (logo.isEmpty() || !logoFile.open(QIODevice::WriteOnly) || logoFile.write(logo) != logo.size())
        return 1;
    logoFile.close();
    std::printf("default_logo.jpg: %lld bytes\n", static_cast<long long>(logo.size()));

    bool ok = savePng(drawWindowIcon(), out + QStringLiteral("/window_icon.png"));

    const QColor maleBody(0x2F, 0x74, 0xD0), maleEdge(0x1A, 0x4A, 0x8C);
    const QColor femaleBody(0xE8, 0x5D, 0x9A), femaleEdge(0xA3, 0x2A, 0x63);
    // The position in the list becomes the number in the file name, so reordering entries changes
    // what each file shows. Even numbers are plain and odd ones selected: 0 and 1 male, 2 and 3
    // female, 4 and 5 closed folder, 6 and 7 open folder.
    const QList<QImage> record = {
        tiny(false, [&](QPainter& p) { drawPerson(p, maleBody, maleEdge, false); }),
        tiny(true, [&](QPainter& p) { drawPerson(p, maleBody.lighter(115), maleEdge, false); }),
        tiny(false, [&](QPainter& p) { drawPerson(p, femaleBody, femaleEdge, true); }),
        tiny(true, [&](QPainter& p) { drawPerson(p, femaleBody.lighter(110), femaleEdge, true); }),
        tiny(false, [](QPainter& p) { drawFolder(p, false, false); }),
        tiny(true, [](QPainter& p) { drawFolder(p, false, true); }),
        tiny(false, [](QPainter& p) { drawFolder(p, true, false); }),
        tiny(true, [](QPainter& p) { drawFolder(p, true, true); }),
    };
    // With &= savePng is called even when ok is already false, so one failed file does not stop
    // the others from being written.
    for (int i = 0; i < record.size(); ++i)
        ok &= savePng(record[i], out + QStringLiteral("/tree/record_%1.png").arg(i));

    // Reuses the four folder pictures by index, so record_4 to record_7 and template_0 to
    // template_3 show the same images. Inserting an entry earlier in record would shift these.
    const QList<QImage> templ = {
        record[4], record[5], record[6], record[7],
        tiny(false, [](QPainter& p) { drawDocument(p, false); }),
        tiny(true, [](QPainter& p) { drawDocument(p, true); }),
    };
    for (int i = 0; i < templ.size(); ++i)
        ok &= savePng(templ[i], out + QStringLiteral("/tree/template_%1.png").arg(i));
    return ok ? 0 : 1;
}
