#include "app/login_layout.h"

#include <QFont>

namespace wolan {

const LoginPageGeometry& loginPageGeometry(Layout layout)
{
    // A centred block: the two rows of boxes, the login button under them,
    // then the first-use hint, the upgrade notice and, under it as wide as
    // the boxes, the upgrade's progress.
    static const LoginPageGeometry small{
        QRect(244, 212, 68, 26), QRect(316, 212, 332, 26),
        QRect(244, 250, 68, 26), QRect(316, 250, 332, 26),
        QRect(656, 249, 60, 28), QRect(722, 249, 60, 28), QRect(788, 249, 60, 28),
        QRect(316, 292, 332, 32),
        QRect(192, 346, 600, 22),
        QRect(316, 384, 24, 24), QRect(344, 384, 320, 24),
        QRect(316, 418, 332, 20)};
    static const LoginPageGeometry large{
        QRect(368, 284, 80, 30), QRect(452, 284, 380, 30),
        QRect(368, 328, 80, 30), QRect(452, 328, 380, 30),
        QRect(840, 327, 66, 32), QRect(912, 327, 66, 32), QRect(984, 327, 66, 32),
        QRect(452, 376, 380, 36),
        QRect(318, 436, 648, 24),
        QRect(452, 480, 28, 28), QRect(484, 480, 380, 28),
        QRect(452, 520, 380, 22)};
    return layout == Layout::Small ? small : large;
}

const PasswordGroupGeometry& passwordGroupGeometry(Layout layout)
{
    // One row of the settings page's groups (892 by 60 in the small window,
    // with the button at 500 and the note at 610 like its neighbours).
    static const PasswordGroupGeometry small{
        QRect(48, 74, 892, 60),
        QRect(16, 22, 40, 24), QRect(58, 22, 100, 24),
        QRect(170, 22, 40, 24), QRect(212, 22, 100, 24),
        QRect(324, 22, 40, 24), QRect(366, 22, 110, 24),
        QRect(500, 18, 92, 28),
        QRect(610, 22, 240, 24)};
    static const PasswordGroupGeometry large{
        QRect(184, 100, 892, 66),
        QRect(16, 26, 40, 24), QRect(58, 26, 100, 24),
        QRect(170, 26, 40, 24), QRect(212, 26, 100, 24),
        QRect(324, 26, 40, 24), QRect(366, 26, 110, 24),
        QRect(500, 22, 92, 30),
        QRect(610, 26, 260, 24)};
    return layout == Layout::Small ? small : large;
}

QFont interfaceFont()
{
    // Faces whose 12-pixel characters stand on 12-pixel lines, so that a
    // caption broken in two fills a 24-pixel organ box and no more. The Hei
    // face is drawn sharp at this size; the Song face is the next best; the
    // last one (taller lines) only keeps the texts legible where neither
    // is installed.
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei Sharp"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    return font;
}

} // namespace wolan
