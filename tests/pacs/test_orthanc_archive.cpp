// The study as an archive that files by patient, study, series and
// instance sees it: Orthanc started by the test, read back through its REST
// interface. Examinations sent without a worklist are each their own
// patient (the hospital's number from the address box, else a Patient ID
// made once and kept with the examination); a second send of an
// examination is the same instances; a report printed again after a change
// is a new instance in the same series.
#include "pacs_support.h"

#include "dicom/dicom_uid.h"
#include "dicom/exam_study.h"
#include "dicom/study_identity.h"
#include "dicom/study_store.h"
#include "platform/record_store.h"
#include "records/exam_table.h"
#include "records/schema.h"
#include "support/orthanc_peer.h"
#include "support/tool_run.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;

namespace {

const QString kOwnAe = QStringLiteral("WOLANWS");

class OrthancArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_archive.start()) << m_archive.error().toStdString();
        ASSERT_TRUE(schema::createDatabase(m_database));
    }

    // Appends an examination typed by hand (no worklist): no Patient ID,
    // no accession number, no study UID.
    int append(Examination exam)
    {
        exam.patientId.clear();
        exam.accessionNumber.clear();
        exam.studyUid.clear();
        exam.picture = jpeg::encode(gradientPicture(240, 180, int(exam.name.size())), 85);
        auto store = RecordStore::open(m_database, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        EXPECT_TRUE(store);
        const AppendedRows rows = ExamTable(*store).append(exam);
        EXPECT_TRUE(rows.ok);
        return rows.patientIndex;
    }

    Examination stored(int itemIndex)
    {
        auto store = RecordStore::open(m_database, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        EXPECT_TRUE(store);
        const auto row = ExamTable(*store).row(itemIndex);
        EXPECT_TRUE(row);
        return row ? row->exam : Examination();
    }

    ToolRun send(int itemIndex)
    {
        return runTool({QStringLiteral("send"), m_database, QString::number(itemIndex), QStringLiteral("--aet"), kOwnAe,
                        QStringLiteral("--peer"), m_archive.peer().text()},
                       toolEnvironment(m_dir.path()));
    }

    QTemporaryDir m_dir;
    QString m_database = m_dir.filePath(QStringLiteral("检查.edb"));
    OrthancPeer m_archive;
};

TEST_F(OrthancArchive, ExaminationsWithoutAWorklistAreEachTheirOwnPatient)
{
    Examination first = sampleExamination(QStringLiteral("张三"));
    Examination second = sampleExamination(QStringLiteral("李四"));
    second.sex = 2;
    Examination third = sampleExamination(QStringLiteral("王五"));
    third.addressKind = 2; // 门诊号
    third.address = QStringLiteral("12345");
    // Same name, sex and age as the first, an hour later: another patient.
    Examination fourth = sampleExamination(QStringLiteral("张三"));
    fourth.time = QDateTime(QDate(2024, 5, 6), QTime(10, 10, 11));
    const QList<int> items {append(first), append(second), append(third), append(fourth)};
    for (int item : items) {
        const ToolRun run = send(item);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    EXPECT_EQ(m_archive.count(QStringLiteral("patients")), 4) << m_archive.error().toStdString();
    EXPECT_EQ(m_archive.count(QStringLiteral("studies")), 4);
    QSet<QString> ids;
    for (const QJsonObject& tags : m_archive.patientTags()) {
        const QString id = tags.value(QStringLiteral("PatientID")).toString();
        EXPECT_FALSE(id.isEmpty());
        ids << id;
    }
    EXPECT_EQ(ids.size(), 4);
    EXPECT_TRUE(ids.contains(QStringLiteral("12345")));
    // Each is kept with its examination: what the archive holds.
    for (int item : items) {
        const QString id = stored(item).patientId;
        EXPECT_TRUE(ids.contains(id)) << id.toStdString();
        EXPECT_TRUE(id == QStringLiteral("12345") || id.startsWith(kOwnAe)) << id.toStdString();
    }
}

TEST_F(OrthancArchive, ASecondSendIsTheSameInstances)
{
    const int item = append(sampleExamination());
    const ToolRun first = send(item);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const Examination kept = stored(item);
    EXPECT_FALSE(kept.patientId.isEmpty());
    EXPECT_TRUE(dicom::isValidUid(kept.studyUid));
    const dicom::SentInstances instances = dicom::SentInstances::fromExam(kept);
    EXPECT_TRUE(dicom::isValidUid(instances.imageSeries));
    EXPECT_TRUE(dicom::isValidUid(instances.reportSeries));
    ASSERT_EQ(instances.images.size(), 1);
    EXPECT_TRUE(dicom::isValidUid(instances.report.uid));
    EXPECT_EQ(m_archive.count(QStringLiteral("instances")), 2);

    const ToolRun again = send(item);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, first.out); // the same SOP instance UIDs
    EXPECT_EQ(m_archive.count(QStringLiteral("instances")), 2);
    EXPECT_EQ(m_archive.count(QStringLiteral("series")), 2);
    EXPECT_EQ(m_archive.count(QStringLiteral("patients")), 1);
    EXPECT_TRUE(first.out.contains(instances.images[0].uid));
    EXPECT_TRUE(first.out.contains(instances.report.uid));
}

TEST_F(OrthancArchive, AReportPrintedAgainAfterAChangeIsANewInstanceInTheSameSeries)
{
    Examination exam = sampleExamination();
    exam.patientId.clear();
    exam.studyUid = dicom::newUid(QString());
    exam.picture = jpeg::encode(gradientPicture(240, 180), 85);
    QTemporaryDir folder;
    const auto sendStudy = [&](const Examination& settled, const QString& name) {
        dicom::StudyInput input = dicom::storedExamStudy(settled, {}, report::PaperFormat::K16, QString(),
                                                         dicom::examinationIdentity(settled));
        QString error;
        const auto files = dicom::buildStudyFiles(input, {}, folder.filePath(name), &error);
        EXPECT_TRUE(files) << error.toStdString();
        if (!files)
            return;
        for (const dicom::StoreOutcome& outcome : dicom::storeFiles(kOwnAe, m_archive.peer(), *files))
            EXPECT_TRUE(outcome.ok) << outcome.reason.toStdString();
    };
    const Examination first = dicom::settledForSend(exam, dicom::storedPictures(exam), kOwnAe, QString());
    sendStudy(first, QStringLiteral("first"));
    // Settled again unchanged: nothing new.
    EXPECT_FALSE(dicom::sentFieldsDiffer(dicom::settledForSend(first, dicom::storedPictures(first), kOwnAe, QString()), first));

    Examination changed = first;
    changed.conclusion = QStringLiteral("肝囊肿。");
    const Examination second = dicom::settledForSend(changed, dicom::storedPictures(changed), kOwnAe, QString());
    const dicom::SentInstances before = dicom::SentInstances::fromExam(first);
    const dicom::SentInstances after = dicom::SentInstances::fromExam(second);
    EXPECT_EQ(after.imageSeries, before.imageSeries);
    EXPECT_EQ(after.reportSeries, before.reportSeries);
    EXPECT_EQ(after.images, before.images);
    EXPECT_NE(after.report.uid, before.report.uid);
    EXPECT_EQ(second.patientId, first.patientId);
    sendStudy(second, QStringLiteral("second"));

    EXPECT_EQ(m_archive.count(QStringLiteral("instances")), 3) << m_archive.error().toStdString();
    EXPECT_EQ(m_archive.count(QStringLiteral("series")), 2);
    EXPECT_EQ(m_archive.count(QStringLiteral("studies")), 1);
}

// A report picture of one colour (the canvas with nothing put on it) is no
// picture: the report goes alone.
TEST_F(OrthancArchive, ABlankReportPictureIsNotSent)
{
    Examination exam = sampleExamination();
    QImage white(320, 240, QImage::Format_RGB32);
    white.fill(Qt::white);
    exam.picture = jpeg::encode(white, 85);
    EXPECT_TRUE(dicom::storedPictures(exam).isEmpty());
    auto store = RecordStore::open(m_database, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
    ASSERT_TRUE(store);
    const AppendedRows rows = ExamTable(*store).append(exam);
    ASSERT_TRUE(rows.ok);
    store.reset();
    const ToolRun run = send(rows.patientIndex);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 1);
    EXPECT_EQ(m_archive.count(QStringLiteral("instances")), 1);
    EXPECT_EQ(m_archive.count(QStringLiteral("series")), 1);
}

} // namespace

namespace {

// An archive that refuses JPEG baseline still gets the whole study in one
// association: the pictures decoded, in explicit little endian.
TEST(OrthancWithoutJpeg, ThePicturesGoUncompressed)
{
    OrthancPeer archive;
    OrthancPeer::Options options;
    options.acceptJpeg = false;
    ASSERT_TRUE(archive.start(options)) << archive.error().toStdString();
    QTemporaryDir folder;
    QString error;
    const auto files = dicom::buildStudyFiles(sampleStudy(dicom::newUid(QString())), {}, folder.path(), &error);
    ASSERT_TRUE(files) << error.toStdString();
    for (const dicom::StoreOutcome& outcome : dicom::storeFiles(kOwnAe, archive.peer(), *files))
        EXPECT_TRUE(outcome.ok) << outcome.reason.toStdString();
    ASSERT_EQ(archive.count(QStringLiteral("instances")), 3) << archive.log().right(2000).toStdString();
    for (const QString& id : archive.ids(QStringLiteral("instances")))
        EXPECT_EQ(archive.get(QStringLiteral("/instances/%1/metadata/TransferSyntax").arg(id)), "1.2.840.10008.1.2.1");
}

} // namespace
