/*
 * Turns the settings file into one StartupValues record, putting defaults where the file gives no
 * value. readStartupValues also writes: a capture coordinate outside its bounds is corrected in
 * the file as well as in the result. addressLabelText turns the stored address kind into its
 * caption.
 */
#include "app/settings.h"

#include <algorithm>
#include <climits>

namespace wolan::settings {

QString addressLabelText(const QString& kindValue)
{
    static const QStringList labels = {
        QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"),
        QStringLiteral("床号"), QStringLiteral("部位"),
    };
    bool ok = false;
    const int kind = kindValue.toInt(&ok);
    // The text must be the plain form of the number: "3" gives the fourth label, while "03" and
    // "+3" parse as 3 but differ from that form and give an empty text, as "5" does.
    return ok && kind >= 0 && kind < labels.size() && kindValue == QString::number(kind)
        ? labels[kind] : QString();
}

StartupValues readStartupValues(IniFile& file)
{
    StartupValues v;
    v.showTemplateButton = file.readValue(kSet, kShowTemplateButton, QStringLiteral("默认"));
    v.reportFontSize = file.readInt(kSet, kReportFontSize, 10);
    v.templateFolderFontSize = file.readInt(kSet, kTemplateFolderFontSize, 10);
    v.templateWindowFontSize = file.readInt(kSet, kTemplateWindowFontSize, 10);
    v.reportTitle = file.readValue(kSet, kReportTitle);
    if (v.reportTitle.isEmpty())
        v.reportTitle = kDefaultTitle;
    v.a4Paper = file.readValue(kSet, kPaper) == QLatin1String("1");
    // Here and for the capture mode an empty value means the default choice, and any stored text
    // turns it off.
    v.colourReport = file.readValue(kSet, kReportType).isEmpty();
    v.captureCard = file.readValue(kSet, kCaptureMode).isEmpty();

    // Each clamped value is written back at once, in this order.
    const auto clamp = [&file](const QString& key, int defaultValue, int low, int high) {
        const int value = file.readInt(kSet, key, defaultValue);
        const int bounded = std::clamp(value, low, high);
        if (bounded != value)
            file.writeValue(kSet, key, QString::number(bounded));
        return bounded;
    };
    // Left and top have only a lower bound, the sizes only an upper one: a stored left of -20
    // becomes 0, a width of 600 becomes 458.
    const int left = clamp(kCaptureLeft, 0, 0, INT_MAX);
    const int width = clamp(kCaptureWidth, kMaxCaptureWidth, INT_MIN, kMaxCaptureWidth);
    const int top = clamp(kCaptureTop, 0, 0, INT_MAX);
    const int height = clamp(kCaptureHeight, kMaxCaptureHeight, INT_MIN, kMaxCaptureHeight);
    v.captureRegion = QRect(left, top, width, height);

    v.smallOnly = file.readValue(kSet, kSmallOnly) == kSmallOnlyValue;
    v.examiningDoctorsStored = file.readValue(kDoctors, kExaminingDoctors);
    v.examiningDoctors = splitList(v.examiningDoctorsStored);
    v.passwordValue = file.readValue(kDoctors, kPassword);
    v.databasePath = file.readValue(kDatabase, kDatabasePath);
    v.addressKind = file.readValue(kAddress, kAddressKind, QStringLiteral("0"));
    v.addressLabel = addressLabelText(v.addressKind);
    v.logoShown = file.readValue(kLogo, kLogoShown, QStringLiteral("默认"));
    v.logoOffered = file.readValue(kLogo, kLogoOffered, QStringLiteral("默认"));
    v.logoOwnStored = file.readValue(kLogo, kLogoOwnStored, QStringLiteral("默认"));
    v.departments = file.keys(kDepartments);
    return v;
}

} // namespace wolan::settings
