#include "app/settings.h"

namespace wolan::settings {

QString addressLabelText(const QString& kindValue)
{
    static const QStringList labels = {
        QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"),
        QStringLiteral("床号"), QStringLiteral("部位"),
    };
    bool ok = false;
    const int kind = kindValue.toInt(&ok);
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
    v.colourReport = file.readValue(kSet, kReportType).isEmpty();
    v.captureCard = file.readValue(kSet, kCaptureMode).isEmpty();

    int left = file.readInt(kSet, kCaptureLeft, 0);
    if (left < 0) {
        left = 0;
        file.writeValue(kSet, kCaptureLeft, QStringLiteral("0"));
    }
    int width = file.readInt(kSet, kCaptureWidth, kMaxCaptureWidth);
    if (width > kMaxCaptureWidth) {
        width = kMaxCaptureWidth;
        file.writeValue(kSet, kCaptureWidth, QString::number(kMaxCaptureWidth));
    }
    int top = file.readInt(kSet, kCaptureTop, 0);
    if (top < 0) {
        top = 0;
        file.writeValue(kSet, kCaptureTop, QStringLiteral("0"));
    }
    int height = file.readInt(kSet, kCaptureHeight, kMaxCaptureHeight);
    if (height > kMaxCaptureHeight) {
        height = kMaxCaptureHeight;
        file.writeValue(kSet, kCaptureHeight, QString::number(kMaxCaptureHeight));
    }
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
