#pragma once
// The settings file set.dll: its keys, and the start-up values read from it
// once at start-up. Later changes are written through key by key with
// IniFile; nothing here caches the file.
#include "platform/ini_file.h"

#include <QRect>
#include <QString>
#include <QStringList>

namespace wolan::settings {

// Sections and keys.
inline const QString kSet = QStringLiteral("set");
inline const QString kShowTemplateButton = QStringLiteral("xsanniu");
inline const QString kReportFontSize = QStringLiteral("ztdx");
inline const QString kTemplateFolderFontSize = QStringLiteral("mbjztdx");
inline const QString kTemplateWindowFontSize = QStringLiteral("mbcztdx");
inline const QString kReportTitle = QStringLiteral("bgdbt");
inline const QString kPaper = QStringLiteral("bgdzz");
inline const QString kReportType = QStringLiteral("bgdlx");
inline const QString kCaptureLeft = QStringLiteral("jtqzb");
inline const QString kCaptureWidth = QStringLiteral("jtqkd");
inline const QString kCaptureTop = QStringLiteral("jtqdb");
inline const QString kCaptureHeight = QStringLiteral("jtqgd");
inline const QString kCaptureMode = QStringLiteral("cjfs");
inline const QString kSmallOnly = QStringLiteral("zxsxjm");
inline const QString kDoctors = QStringLiteral("jcys");
inline const QString kExaminingDoctors = QStringLiteral("jcysxm");
inline const QString kPassword = QStringLiteral("dlmm");
inline const QString kDatabase = QStringLiteral("sjk");
inline const QString kDatabasePath = QStringLiteral("sjkdz");
inline const QString kAddress = QStringLiteral("dz");
inline const QString kAddressKind = QStringLiteral("dzh");
inline const QString kLogo = QStringLiteral("BZTP");
inline const QString kLogoShown = QStringLiteral("bztp");
inline const QString kLogoOffered = QStringLiteral("mctp");
inline const QString kLogoOwnStored = QStringLiteral("mczx");
inline const QString kDepartments = QStringLiteral("sjks");

inline const QString kSmallOnlyValue = QStringLiteral("只显示小界面");
inline const QString kDefaultTitle = QStringLiteral("XX医院超声影像报告单");

// Largest capture region the video box allows.
constexpr int kMaxCaptureWidth = 458;
constexpr int kMaxCaptureHeight = 343;

QString addressLabelText(const QString& kindValue); // "0".."4", else empty

struct StartupValues {
    QString showTemplateButton;   // "默认" or "显示"
    int reportFontSize = 10;
    int templateFolderFontSize = 10;
    int templateWindowFontSize = 10;
    QString reportTitle;          // never empty: the default title stands in
    bool a4Paper = false;
    bool colourReport = true;
    bool captureCard = true;
    QRect captureRegion;          // left, top, width, height after clamping
    bool smallOnly = false;
    QStringList examiningDoctors;
    QString examiningDoctorsStored; // the key's text as read, extended by additions
    QString passwordValue;
    QString databasePath;
    QString addressKind;          // as stored
    QString addressLabel;
    QString logoShown;            // "默认", "自选", "不显" or whatever is stored
    QString logoOffered;
    QString logoOwnStored;
    QStringList departments;
};

// Reads every start-up value with its default, clamping the capture region
// (writing each clamped value back) in the order left, width, top, height.
StartupValues readStartupValues(IniFile& file);

} // namespace wolan::settings
