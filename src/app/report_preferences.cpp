/*
 * Applies the user's report choices: title, report type, template button, address kind and logo.
 * The plain setters change the running settings and the settings file together, so a choice acts
 * at once and is also there to be read at the next start. SmallOnlyGesture works on the file
 * alone. LogoChoice keeps the stored logo values, its own picture m_shown and the workstation's
 * logo in step.
 */
#include "app/report_preferences.h"

#include "app/settings.h"
#include "platform/folders.h"
#include "records/schema.h"

#include <QFile>

namespace wolan::preferences {

namespace {

const QString kDefault = QStringLiteral("默认");
const QString kOwn = QStringLiteral("自选");
const QString kNone = QStringLiteral("不显");

} // namespace

TitleChoice titleFor(const QString& typed)
{
    const QString title = schema::removeBlanks(typed);
    // With nothing left after removing blanks, the running title falls back to the standard text
    // but the stored value stays empty.
    if (title.isEmpty())
        return {QStringLiteral("超声影像报告单"), QString(), QStringLiteral("报告单标题：超声影像报告单 ")};
    return {title, title, QStringLiteral("报告单标题设置成功")};
}

TitleChoice setReportTitle(Workstation& ws, const QString& typed)
{
    TitleChoice choice = titleFor(typed);
    ws.settings.reportTitle = choice.runningTitle;
    ws.settingsFile.writeValue(settings::kSet, settings::kReportTitle, choice.stored);
    return choice;
}

void setReportType(Workstation& ws, bool bMode)
{
    ws.settings.colourReport = !bMode;
    // B mode is stored as "1" and colour as an empty value, the reverse of the running flag
    // colourReport.
    ws.settingsFile.writeValue(settings::kSet, settings::kReportType, bMode ? QStringLiteral("1") : QString());
}

QString setTemplateButtonShown(Workstation& ws, bool shown)
{
    const QString mode = shown ? QStringLiteral("显示") : kDefault;
    ws.settings.showTemplateButton = mode;
    ws.settingsFile.writeValue(settings::kSet, settings::kShowTemplateButton, mode);
    return mode;
}

const QStringList& addressKinds()
{
    // Five entries, as many as the numbers "0" to "4" for which settings::addressLabelText gives a
    // label.
    static const QStringList kinds = {QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"),
                                      QStringLiteral("床号"), QStringLiteral("部位")};
    return kinds;
}

QString setAddressKind(Workstation& ws, int kind)
{
    const QString value = QString::number(kind);
    ws.settings.addressKind = value;
    // The number is not checked: 7 would be stored as "7" and give an empty label.
    ws.settings.addressLabel = settings::addressLabelText(value);
    ws.settingsFile.writeValue(settings::kAddress, settings::kAddressKind, value);
    return ws.settings.addressLabel;
}

bool SmallOnlyGesture::doubleClicked(IniFile& settingsFile)
{
    // The first two calls only count; the third starts the count again and flips the stored value,
    // so the sixth flips it back. No time limit applies between calls.
    if (++m_count < 3)
        return false;
    m_count = 0;
    // Read fresh: the file is the only place this preference lives.
    const QString stored = settingsFile.readValue(settings::kSet, settings::kSmallOnly);
    settingsFile.writeValue(settings::kSet, settings::kSmallOnly,
                            stored.isEmpty() ? settings::kSmallOnlyValue : QString());
    return true;
}

void LogoChoice::store(const QString& key, const QString& value)
{
    m_ws.settingsFile.writeValue(settings::kLogo, key, value);
}

void LogoChoice::switchOff()
{
    // logoOffered is left alone, so if it holds "自选" or "默认", the next windowOpened() shows that
    // logo again.
    m_ws.settings.logoShown = kNone;
    store(settings::kLogoShown, kNone);
    m_ws.logo = QImage();
}

void LogoChoice::useDefault()
{
    m_shown = loadLogo(kDefault, QString());
    m_ws.logo = m_shown;
}

void LogoChoice::useOwnFile()
{
    // Reads the workstation's own logo file, not the file the user picked, so browsed() must write
    // that file before calling this.
    m_shown = loadLogo(kOwn, m_ws.paths.logoFile);
    m_ws.logo = m_shown;
}

LogoChoice::Offer LogoChoice::windowOpened()
{
    // Cleared first, so an offered value other than the two known ones leaves no logo; logoShown
    // is then written back unchanged.
    m_ws.logo = QImage();
    Offer offer = Offer::Other;
    if (m_ws.settings.logoOffered == kOwn) {
        m_ws.settings.logoShown = kOwn;
        useOwnFile();
        offer = Offer::Own;
    } else if (m_ws.settings.logoOffered == kDefault) {
        m_ws.settings.logoShown = kDefault;
        useDefault();
        offer = Offer::Default;
    }
    store(settings::kLogoShown, m_ws.settings.logoShown);
    return offer;
}

void LogoChoice::chooseDefault()
{
    // logoOwnStored is not touched, so a logo the user supplied earlier can still be picked with
    // chooseOwn().
    store(settings::kLogoShown, kDefault);
    store(settings::kLogoOffered, kDefault);
    m_ws.settings.logoShown = kDefault;
    m_ws.settings.logoOffered = kDefault;
    useDefault();
}

void LogoChoice::chooseOwn()
{
    m_ws.logo = QImage();
    if (m_ws.settings.logoOwnStored == kDefault) {
        // Nothing of the user's own yet: the built-in logo stays.
        chooseDefault();
    } else if (m_ws.settings.logoOwnStored == kOwn) {
        store(settings::kLogoShown, kOwn);
        store(settings::kLogoOffered, kOwn);
        m_ws.settings.logoShown = kOwn;
        m_ws.settings.logoOffered = kOwn;
        useOwnFile();
    } else {
        // Any other stored value clears both pictures but changes no setting.
        m_shown = QImage();
    }
}

void LogoChoice::browsed(const QString& chosenFile)
{
    m_ws.logo = QImage();
    // All three values become "自选", which lets windowOpened() and chooseOwn() find the user's file
    // later.
    m_ws.settings.logoShown = kOwn;
    m_ws.settings.logoOffered = kOwn;
    m_ws.settings.logoOwnStored = kOwn;
    store(settings::kLogoShown, kOwn);
    store(settings::kLogoOffered, kOwn);
    store(settings::kLogoOwnStored, kOwn);
    // The bytes as they are, whatever the format; a file that cannot be read
    // leaves an empty logo file.
    QByteArray bytes;
    QFile chosen(chosenFile);
    if (chosen.open(QIODevice::ReadOnly))
        bytes = chosen.readAll();
    folders::writeWholeFile(m_ws.paths.logoFile, bytes);
    useOwnFile();
}

} // namespace wolan::preferences
