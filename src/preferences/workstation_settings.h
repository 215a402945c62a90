#pragma once
// The settings file set.dll as one object: a table of its keys with their
// sections, defaults and clamping; typed getters and setters; and a signal
// naming the key that changed. The window and the tool both read the
// settings here, so every key is read one way.
//
// Every key of the table is read once when the object is made and kept as
// the value in use; reading never writes. A setter writes its key through to
// the file at once (as IniFile does, atomically) and changes the value in
// use. The one write a read could call for, storing the clamped capture
// region, is writeBackClamped(), which start-up calls once.
//
// Reference lists (section "jcys" key "jcysxm" and section "sjks") and the
// video source choice ("spsb", "spsr", "spgs") keep their own keys through
// file(): their classes own those values, and nothing here caches them.
#include "platform/ini_file.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <array>

namespace wolan::settings {

// Sections and key names, as the file spells them.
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
inline const QString kLogoDefault = QStringLiteral("默认");
inline const QString kLogoOwn = QStringLiteral("自选");
inline const QString kLogoNone = QStringLiteral("不显");

// Largest capture region the video box allows.
constexpr int kMaxCaptureWidth = 458;
constexpr int kMaxCaptureHeight = 343;

// The label of an address kind "0".."4"; anything else gives the empty text.
QString addressLabelText(const QString& kindValue);

} // namespace wolan::settings

namespace wolan {

class WorkstationSettings : public QObject {
    Q_OBJECT
public:
    // The keys of the table, in the order start-up reads them (the capture
    // region's order is also the order of the write-back).
    enum class Key {
        ShowTemplateButton,
        ReportFontSize,
        TemplateFolderFontSize,
        TemplateWindowFontSize,
        ReportTitle,
        Paper,
        ReportType,
        CaptureLeft,
        CaptureWidth,
        CaptureTop,
        CaptureHeight,
        CaptureMode,
        SmallOnly,
        Password,
        DatabasePath,
        AddressKind,
        LogoShown,
        LogoOffered,
        LogoOwnStored,
    };
    Q_ENUM(Key)
    static constexpr int kKeyCount = int(Key::LogoOwnStored) + 1;

    // One row of the key table. A number key reads as IniFile::readInt does
    // and is held within [low, high]; a text key reads as stored.
    struct KeySpec {
        QString section;
        QString name;
        bool number;
        QString defaultText; // text keys
        int defaultNumber;   // number keys
        int low;
        int high;
        // A failed write leaves the value in use as it was (else the
        // session goes on with the new value, unsaved).
        bool onlyWhenStored;
    };
    static const KeySpec& spec(Key key);

    // Reads every key of the table from `path`; a missing or damaged file
    // gives the defaults. Nothing is written.
    explicit WorkstationSettings(const QString& path, QObject* parent = nullptr);

    const QString& path() const { return m_file.path(); }
    // For the parts that keep their own keys in the file (see above).
    IniFile& file() { return m_file; }

    // The value in use: a text key's text (its default when absent), a
    // number key's number within its limits.
    QString text(Key key) const;
    int number(Key key) const;

    // Writes the key and makes the value in use; emits changed(key) once
    // when the value in use differs. Returns whether the file took it.
    bool setText(Key key, const QString& value);
    bool setNumber(Key key, int value);

    // Writes every number key whose stored number lies outside its limits
    // back clamped, in table order. Start-up calls it once; the tool never.
    void writeBackClamped();

    // Typed access.
    QString templateButtonMode() const { return text(Key::ShowTemplateButton); } // "默认" or "显示"
    bool templateButtonShown() const { return templateButtonMode() == QStringLiteral("显示"); }
    void setTemplateButtonMode(const QString& mode) { setText(Key::ShowTemplateButton, mode); }

    int reportFontSize() const { return number(Key::ReportFontSize); }
    void setReportFontSize(int size) { setNumber(Key::ReportFontSize, size); }

    // Never empty: the default title stands in for an empty one.
    QString reportTitle() const;
    // Stores `stored` and uses `inUse` for this session: a title typed empty
    // stores the empty text (the next start shows the default title) while
    // reports carry a plain title until then.
    void setReportTitle(const QString& stored, const QString& inUse);

    bool a4Paper() const { return text(Key::Paper) == QLatin1String("1"); }
    void setA4Paper(bool a4) { setText(Key::Paper, a4 ? QStringLiteral("1") : QString()); }

    // "bgdlx" as stored: empty for colour reports, "1" for B-mode ones.
    QString reportTypeValue() const { return text(Key::ReportType); }
    bool colourReport() const { return reportTypeValue().isEmpty(); }
    void setColourReport(bool colour) { setText(Key::ReportType, colour ? QString() : QStringLiteral("1")); }

    bool captureCard() const { return text(Key::CaptureMode).isEmpty(); }
    void setCaptureCard(bool card) { setText(Key::CaptureMode, card ? QString() : QStringLiteral("1")); }
    // Left, top, width, height within their limits.
    QRect captureRegion() const;

    bool smallOnly() const { return text(Key::SmallOnly) == settings::kSmallOnlyValue; }

    QString passwordValue() const { return text(Key::Password); }
    bool setPasswordValue(const QString& stored) { return setText(Key::Password, stored); }

    QString databasePath() const { return text(Key::DatabasePath); }
    void setDatabasePath(const QString& path) { setText(Key::DatabasePath, path); }

    QString addressKind() const { return text(Key::AddressKind); }
    QString addressLabel() const { return settings::addressLabelText(addressKind()); }
    void setAddressKind(const QString& kind) { setText(Key::AddressKind, kind); }

    // "默认", "自选", "不显" or whatever is stored.
    QString logoShown() const { return text(Key::LogoShown); }
    QString logoOffered() const { return text(Key::LogoOffered); }
    QString logoOwnStored() const { return text(Key::LogoOwnStored); }
    void setLogoShown(const QString& choice) { setText(Key::LogoShown, choice); }
    void setLogoOffered(const QString& choice) { setText(Key::LogoOffered, choice); }
    void setLogoOwnStored(const QString& choice) { setText(Key::LogoOwnStored, choice); }
    // The logo picture file "标志图片.bmp" beside the settings file, and the
    // picture that `bztp` chooses (null: no logo on reports).
    QString logoFile() const;
    QImage logoPicture() const;

signals:
    void changed(WorkstationSettings::Key key);

private:
    void use(Key key, const QString& text, int number);

    IniFile m_file;
    // Text keys: the text in use. Number keys: the number as stored
    // (clamped on reading, so writeBackClamped can see what lies outside).
    std::array<QString, kKeyCount> m_texts;
    std::array<int, kKeyCount> m_numbers{};
};

} // namespace wolan
