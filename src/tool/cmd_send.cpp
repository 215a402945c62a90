// wolanws-tool send FILE.edb INDEX --aet AE --peer AE@HOST:PORT [--charset utf8|gb18030] [--settings SET]
//
// Sends the stored examination whose 项目索引 is INDEX to the archive at
// once, as one study: its stored picture (图象, unless blank) as an
// ultrasound image and its report printed as the record page prints it as
// an encapsulated PDF. The Patient ID (when the examination has none) and
// the series and instance UIDs are made at the first send and stored with
// the examination, so a second send is the same instances; a report that
// changed since is a new instance in the same series.
// It goes straight to the archive, not through the workstation's send
// queue. Prints the SOP instance UID of each file the archive acknowledged,
// one per line. The report's title, logo and paper, and the UID root the
// study UID is derived under when the examination has none stored, come
// from the settings file when given, as render-report reads them.
//
// Exit 0 when every file was stored; 2 with one line on stderr when any
// was not or the archive could not be reached; 1 for a wrong command line,
// a database that cannot be opened or a row that is no examination.
#include "dicom/dicom_peer.h"
#include "dicom/dicom_settings.h"
#include "dicom/exam_study.h"
#include "dicom/study_files.h"
#include "dicom/study_identity.h"
#include "dicom/study_store.h"
#include "preferences/workstation_settings.h"
#include "records/exam_table.h"
#include "records/schema.h"
#include "tool/command.h"
#include "tool/examination_file.h"
#include "tool/flags.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace wolan::tool {

namespace {

const char kUsage[] = "FILE.edb INDEX --aet AE --peer AE@HOST:PORT [--charset utf8|gb18030] [--settings SETTINGS_FILE]";

struct Options {
    QString database;
    int itemIndex = 0;
    QString ownAeTitle;
    dicom::Peer archive;
    dicom::NameCharset charset = dicom::NameCharset::Utf8;
    QString settings;
};

bool parseOptions(const QStringList& args, Options& options, QString& error)
{
    if (args.size() < 2) {
        error = QStringLiteral("usage: wolanws-tool send %1").arg(QLatin1String(kUsage));
        return false;
    }
    options.database = args[0];
    if (!parseItemIndex(args[1], &options.itemIndex)) {
        error = QStringLiteral("send: INDEX must be a whole number of 0 or more, not \"%1\"").arg(args[1]);
        return false;
    }
    QString peer, charset;
    const auto wrong = Flags()
        .value(QStringLiteral("--aet"), &options.ownAeTitle)
        .value(QStringLiteral("--peer"), &peer)
        .value(QStringLiteral("--charset"), &charset)
        .value(QStringLiteral("--settings"), &options.settings)
        .parse(args.mid(2));
    if (wrong) {
        error = wrong->kind == FlagError::MissingValue ? QStringLiteral("send: %1 needs a value").arg(wrong->argument)
                                                       : QStringLiteral("send: unknown option %1").arg(wrong->argument);
        return false;
    }
    if (!dicom::isValidAeTitle(options.ownAeTitle)) {
        error = options.ownAeTitle.isEmpty()
            ? QStringLiteral("send: give this workstation's AE title with --aet AE")
            : QStringLiteral("send: ") + dicom::aeTitleRefusal(options.ownAeTitle);
        return false;
    }
    if (peer.isEmpty()) {
        error = QStringLiteral("send: give the archive with --peer AE@HOST:PORT");
        return false;
    }
    QString peerError;
    const auto parsed = dicom::parsePeer(peer, &peerError);
    if (!parsed) {
        error = QStringLiteral("send: ") + peerError;
        return false;
    }
    options.archive = *parsed;
    if (charset.isEmpty() || charset == QLatin1String("utf8")) {
        options.charset = dicom::NameCharset::Utf8;
    } else if (charset == QLatin1String("gb18030")) {
        options.charset = dicom::NameCharset::Gb18030;
    } else {
        error = QStringLiteral("send: --charset is utf8 or gb18030, not \"%1\"").arg(charset);
        return false;
    }
    if (!options.settings.isEmpty() && !QFileInfo(options.settings).isFile()) {
        error = QStringLiteral("send: no settings file %1").arg(options.settings);
        return false;
    }
    return true;
}

int runSend(const QStringList& args)
{
    Options options;
    QString error;
    if (!parseOptions(args, options, error))
        return fail(error, 1);
    const auto table = openExaminationFile(options.database, false, &error);
    if (!table)
        return fail(error, 1);
    const std::optional<TableRow> row = table->row(options.itemIndex);
    if (!row || !schema::isPatientImage(row->image))
        return fail(QStringLiteral("send: no patient row has 项目索引 %1").arg(options.itemIndex), 1);

    // The settings as the workstation reads them; an unnamed file reads as
    // a missing one, which gives the defaults.
    WorkstationSettings settings(options.settings);
    report::ReportPreferences preferences;
    preferences.title = settings.reportTitle();
    preferences.logoChoice = settings.logoShown();
    preferences.logo = settings.logoPicture();
    const DicomSettings dicomSettings = DicomSettings::read(settings.file());
    const QString uidRoot = dicomSettings.uidRoot;
    const QString prefix = dicomSettings.patientIdPrefix.isEmpty() ? options.ownAeTitle : dicomSettings.patientIdPrefix;

    // The Patient ID and the UIDs are settled once and kept with the
    // examination before anything goes, so that every later send of it
    // names the same patient and the same instances.
    const Examination exam =
        dicom::settledForSend(row->exam, dicom::storedPictures(row->exam), prefix, uidRoot);
    if (dicom::sentFieldsDiffer(exam, row->exam) && !table->writeSent(row->key, exam))
        return fail(QStringLiteral("send: cannot keep the study's identifiers in %1: %2").arg(options.database, table->lastError()), 1);
    const dicom::StudyInput input = dicom::storedExamStudy(exam, preferences, report::paperFormat(settings.a4Paper()),
                                                           uidRoot, dicom::examinationIdentity(exam));
    QTemporaryDir folder;
    if (!folder.isValid())
        return fail(QStringLiteral("send: no temporary folder for the study's files"), 2);
    const auto files = dicom::buildStudyFiles(input, {options.charset, uidRoot, dicomSettings.utf8ForSplitNames},
                                              folder.path(), &error);
    if (!files)
        return fail(QStringLiteral("send: ") + error, 2);

    const QList<dicom::StoreOutcome> outcomes = dicom::storeFiles(options.ownAeTitle, options.archive, *files);
    int failed = 0;
    QString firstReason;
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i].ok) {
            print((*files)[i].sopInstanceUid + QLatin1Char('\n'));
        } else if (failed++ == 0) {
            firstReason = outcomes[i].reason;
        }
    }
    if (failed > 0)
        return fail(QStringLiteral("send: %1 of %2 files not stored: %3").arg(failed).arg(outcomes.size()).arg(firstReason), 2);
    return 0;
}

const bool registered = registerCommand({"send", kUsage, runSend});

} // namespace

} // namespace wolan::tool
