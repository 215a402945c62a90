// Reading and writing the section "DICOM" of set.dll.
#include "dicom/dicom_settings.h"

namespace wolan {

using namespace dicomsettings;

namespace {

// Moves the DICOM settings between an IniFile section and a DicomSettings, and judges whether the
// values can work together. read() trims titles and hosts and turns a port out of range into 0,
// the mark for unset; it refuses nothing, so a malformed title comes through as it stands.
// problem() finds such values afterwards and returns the text for the first test that fails.
// write() does not call problem(), so a caller that wants only usable settings stored must ask
// first.
int port(const IniFile& file, const QString& key)
{
    const int value = file.readInt(kSection, key, 0);
    return value >= 1 && value <= 65535 ? value : 0;
}

QString portText(int port)
{
    return port > 0 ? QString::number(port) : QString();
}

} // namespace

QString DicomSettings::problem() const
{
    // An empty title passes, since unset is allowed; whether one is needed is decided by the tests
    // below.
    const auto badAe = [](const QString& ae) { return !ae.isEmpty() && !dicom::isValidAeTitle(ae); };
    if (badAe(ownAeTitle) || badAe(worklistAeTitle) || badAe(archiveAeTitle))
        return QStringLiteral("AE名称须为1至16个英文字母、数字或符号（不含反斜杠）。");
    const auto partial = [](const QString& ae, const QString& host, int port) {
        // Host and port without a title count 2, so the peer is partial; 0 (unset) and 3
        // (complete) pass.
        const int given = int(!ae.isEmpty()) + int(!host.isEmpty()) + int(port > 0);
        return given != 0 && given != 3;
    };
    if (partial(worklistAeTitle, worklistHost, worklistPort) || partial(archiveAeTitle, archiveHost, archivePort))
        return QStringLiteral("工作列表和PACS须填写AE名称、主机和端口（1至65535），或全部留空。");
    if ((!worklistAeTitle.isEmpty() || !archiveAeTitle.isEmpty()) && ownAeTitle.isEmpty())
        return QStringLiteral("请填写本机AE名称。");
    // The hosts can be joined because each character is judged alone and an empty host adds none.
    // The rule matches the one in parsePeer.
    for (QChar c : worklistHost + archiveHost) {
        if (c.unicode() <= 0x20 || c.unicode() > 0x7e || c == QLatin1Char('/') || c == QLatin1Char('@'))
            return QStringLiteral("主机名不正确。");
    }
    if (!uidRoot.isEmpty()) {
        const QStringList parts = uidRoot.split(QLatin1Char('.'));
        bool valid = uidRoot.size() <= 40;
        for (const QString& part : parts) {
            bool digits = !part.isEmpty();
            // isDigit() also accepts digits of other scripts, hence the ASCII bound.
            for (QChar c : part)
                digits = digits && c.isDigit() && c.unicode() < 0x80;
            // No leading zero: "1.0.2" passes, "1.02" does not. An empty part, as in "1..2", has
            // digits false, which stops the test before part[0] is read.
            valid = valid && digits && (part.size() == 1 || part[0] != QLatin1Char('0'));
        }
        if (!valid)
            return QStringLiteral("UID根须为以点分隔的数字（不超过40个字符）。");
    }
    bool prefixValid = patientIdPrefix.size() <= 16;
    for (QChar c : patientIdPrefix)
        prefixValid = prefixValid && c.unicode() < 0x80
            && (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.'));
    if (!prefixValid)
        return QStringLiteral("患者编号前缀须为至多16个英文字母、数字或“-”“_”“.”。");
    // Checked only while commitment is on. A port that read() turned into 0 is caught here.
    if (storageCommitment && (commitmentPort < 1 || commitmentPort > 65535))
        return QStringLiteral("使用存储确认须填写本机接收确认的端口（1至65535）。");
    return {};
}

DicomSettings DicomSettings::read(const IniFile& file)
{
    DicomSettings s;
    s.ownAeTitle = file.readValue(kSection, kOwnAeTitle).trimmed();
    s.worklistAeTitle = file.readValue(kSection, kWorklistAeTitle).trimmed();
    s.worklistHost = file.readValue(kSection, kWorklistHost).trimmed();
    s.worklistPort = port(file, kWorklistPort);
    s.archiveAeTitle = file.readValue(kSection, kArchiveAeTitle).trimmed();
    s.archiveHost = file.readValue(kSection, kArchiveHost).trimmed();
    s.archivePort = port(file, kArchivePort);
    s.charset = file.readValue(kSection, kCharset) == kGb18030 ? kGb18030 : kUtf8;
    s.uidRoot = file.readValue(kSection, kUidRoot).trimmed();
    s.patientIdPrefix = file.readValue(kSection, kPatientIdPrefix).trimmed();
    s.utf8ForSplitNames = file.readValue(kSection, kUtf8ForSplitNames).trimmed() == QLatin1String("1");
    s.storageCommitment = file.readValue(kSection, kStorageCommitment).trimmed() == QLatin1String("1");
    s.commitmentPort = port(file, kCommitmentPort);
    return s;
}

bool DicomSettings::write(IniFile& file) const
{
    // The chain stops at the first write that returns false, so the keys after it are not
    // attempted.
    return file.writeValue(kSection, kOwnAeTitle, ownAeTitle)
        && file.writeValue(kSection, kWorklistAeTitle, worklistAeTitle)
        && file.writeValue(kSection, kWorklistHost, worklistHost)
        && file.writeValue(kSection, kWorklistPort, portText(worklistPort))
        && file.writeValue(kSection, kArchiveAeTitle, archiveAeTitle)
        && file.writeValue(kSection, kArchiveHost, archiveHost)
        && file.writeValue(kSection, kArchivePort, portText(archivePort))
        && file.writeValue(kSection, kCharset, charset)
        && file.writeValue(kSection, kUidRoot, uidRoot)
        && file.writeValue(kSection, kPatientIdPrefix, patientIdPrefix)
        && file.writeValue(kSection, kUtf8ForSplitNames, utf8ForSplitNames ? QStringLiteral("1") : QStringLiteral("0"))
        && file.writeValue(kSection, kStorageCommitment, storageCommitment ? QStringLiteral("1") : QStringLiteral("0"))
        && file.writeValue(kSection, kCommitmentPort, portText(commitmentPort));
}

} // namespace wolan
