/*
 * Turns the choices of the settings page into stored settings and, for the logo, into the picture
 * in use. The plain functions each write one preference through the workstation's settings.
 * LogoChoice keeps three stored texts in step with two pictures: the workstation's logo, used for
 * reports, and its own copy for the logo window.
 */
#include "preferences/widgets/report_preferences.h"

#include "platform/folders.h"
#include "preferences/logo_picture.h"
#include "records/schema.h"

#include <QFile>

namespace wolan::preferences {

namespace {

const QString& kDefault = settings::kLogoDefault;
const QString& kOwn = settings::kLogoOwn;
const QString& kNone = settings::kLogoNone;

} // namespace

TitleChoice titleFor(const QString& typed)
{
    const QString title = schema::removeBlanks(typed);
    // Blanks alone count as empty; only then do the stored and the running title differ.
    if (title.isEmpty())
        return {QStringLiteral("超声影像报告单"), QString(), QStringLiteral("报告单标题：超声影像报告单 ")};
    return {title, title, QStringLiteral("报告单标题设置成功")};
}

TitleChoice setReportTitle(Workstation& ws, const QString& typed)
{
    TitleChoice choice = titleFor(typed);
    ws.settings->setReportTitle(choice.stored, choice.runningTitle);
    return choice;
}

void setReportType(Workstation& ws, bool bMode)
{
    ws.settings->setColourReport(!bMode);
}

QString setTemplateButtonShown(Workstation& ws, bool shown)
{
    const QString mode = shown ? QStringLiteral("显示") : kDefault;
    ws.settings->setTemplateButtonMode(mode);
    return mode;
}

const QStringList& addressKinds()
{
    // The position is the stored number, "门诊号" being 2, so reordering would change the meaning of
    // saved settings.
    static const QStringList kinds = {QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"),
                                      QStringLiteral("床号"), QStringLiteral("部位")};
    return kinds;
}

QString setAddressKind(Workstation& ws, int kind)
{
    ws.settings->setAddressKind(QString::number(kind));
    return ws.settings->addressLabel();
}

bool SmallOnlyGesture::doubleClicked(WorkstationSettings& settings)
{
    // Calls one and two only count; the third flips the setting and starts again, so the next flip
    // is at the sixth.
    if (++m_count < 3)
        return false;
    m_count = 0;
    // Whatever is stored counts as set; the layout in use stays until the
    // next start.
    using Key = WorkstationSettings::Key;
    settings.setText(Key::SmallOnly, settings.text(Key::SmallOnly).isEmpty() ? settings::kSmallOnlyValue : QString());
    return true;
}

void LogoChoice::switchOff()
{
    // The offered logo is left as it was, which lets windowOpened bring it back.
    m_ws.settings->setLogoShown(kNone);
    m_ws.logo = QImage();
}

void LogoChoice::useDefault()
{
    m_shown = loadLogo(kDefault, QString());
    m_ws.logo = m_shown;
}

void LogoChoice::useOwnFile()
{
    m_shown = loadLogo(kOwn, m_ws.paths.logoFile);
    m_ws.logo = m_shown;
}

LogoChoice::Offer LogoChoice::windowOpened()
{
    // Stays null if the offer is neither known text. With "不显" shown and "自选" offered, the own
    // picture returns and "自选" is stored as shown.
    m_ws.logo = QImage();
    Offer offer = Offer::Other;
    // The offered logo comes back; any other stored choice is written as it
    // stands.
    QString shown = m_ws.settings->logoShown();
    if (m_ws.settings->logoOffered() == kOwn) {
        shown = kOwn;
        useOwnFile();
        offer = Offer::Own;
    } else if (m_ws.settings->logoOffered() == kDefault) {
        shown = kDefault;
        useDefault();
        offer = Offer::Default;
    }
    m_ws.settings->setLogoShown(shown);
    return offer;
}

void LogoChoice::chooseDefault()
{
    // The own-stored mark isn't touched, so chooseOwn can still return to a picture browsed
    // earlier.
    m_ws.settings->setLogoShown(kDefault);
    m_ws.settings->setLogoOffered(kDefault);
    useDefault();
}

void LogoChoice::chooseOwn()
{
    m_ws.logo = QImage();
    if (m_ws.settings->logoOwnStored() == kDefault) {
        // Nothing of the user's own yet: the built-in logo stays.
        chooseDefault();
    } else if (m_ws.settings->logoOwnStored() == kOwn) {
        m_ws.settings->setLogoShown(kOwn);
        m_ws.settings->setLogoOffered(kOwn);
        useOwnFile();
    } else {
        // Any other stored text empties the picture box and leaves the settings alone.
        m_shown = QImage();
    }
}

void LogoChoice::browsed(const QString& chosenFile)
{
    m_ws.logo = QImage();
    m_ws.settings->setLogoShown(kOwn);
    m_ws.settings->setLogoOffered(kOwn);
    // From now on chooseOwn loads the picture file instead of falling back to the built-in logo.
    m_ws.settings->setLogoOwnStored(kOwn);
    // The bytes as they are, whatever the format; a file that cannot be read
    // leaves an empty logo file.
    QByteArray bytes;
    QFile chosen(chosenFile);
    if (chosen.open(QIODevice::ReadOnly))
        bytes = chosen.readAll();
    // Must come before useOwnFile, which loads the picture from this very file.
    folders::writeWholeFile(m_ws.paths.logoFile, bytes);
    useOwnFile();
}

} // namespace wolan::preferences
