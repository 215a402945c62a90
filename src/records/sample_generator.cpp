/*
 * Turns a seed into a run of made-up ultrasound examinations and stores them in an ExamTable.
 * Fixed tables of names, departments and findings supply the texts; one 64-bit state supplies the
 * choices, and next() combines them with a running day, time and serial into one Examination. Each
 * draw moves that state, so adding, removing or reordering a draw, or resizing a table, changes
 * what existing seeds give. Two loops at the end drive the generator: one redates each record to
 * the present and saves it singly, the other keeps the generated dates and commits in batches.
 */
#include "records/sample_generator.h"

#include "records/record_saving.h"

#include "platform/record_store.h"

#include "platform/jpeg.h"
#include "records/schema.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace wolan {

namespace {

// pick() takes its bound from the array's length, so each entry has the same chance and a name can
// be added without touching other code. The last two surnames have two characters, which
// typedName() does not treat apart.
const char16_t* const kSurnames[] = {
    u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵", u"吴", u"周", u"徐", u"孙", u"马", u"朱",
    u"胡", u"郭", u"何", u"高", u"林", u"罗", u"郑", u"梁", u"谢", u"宋", u"唐", u"许", u"韩", u"冯",
    u"邓", u"曹", u"彭", u"曾", u"肖", u"田", u"董", u"袁", u"潘", u"于", u"蒋", u"蔡", u"余", u"杜",
    u"叶", u"程", u"苏", u"魏", u"吕", u"丁", u"任", u"沈", u"姚", u"卢", u"姜", u"崔", u"钟", u"谭",
    u"陆", u"汪", u"范", u"金", u"石", u"廖", u"贾", u"夏", u"韦", u"方", u"白", u"邹", u"孟", u"熊",
    u"秦", u"邱", u"江", u"尹", u"薛", u"段", u"雷", u"侯", u"龙", u"史", u"陶", u"黎", u"贺", u"顾",
    u"毛", u"郝", u"龚", u"邵", u"万", u"钱", u"严", u"武", u"戴", u"莫", u"孔", u"汤", u"欧阳", u"司马",
};

const char16_t* const kMaleGiven[] = {
    u"伟", u"强", u"磊", u"军", u"勇", u"杰", u"涛", u"斌", u"超", u"明", u"刚", u"平", u"辉", u"鹏",
    u"建国", u"建华", u"志强", u"志刚", u"国强", u"海涛", u"文博", u"浩然", u"子轩", u"宇航", u"俊杰",
    u"德明", u"永福", u"长江", u"振华", u"家豪", u"明轩", u"天佑", u"立新", u"春生", u"金龙",
};

const char16_t* const kFemaleGiven[] = {
    u"芳", u"娜", u"敏", u"静", u"丽", u"艳", u"娟", u"霞", u"燕", u"玲", u"婷", u"雪", u"慧", u"琳",
    u"秀英", u"桂英", u"玉兰", u"淑珍", u"丽华", u"春梅", u"海燕", u"晓红", u"雅琪", u"欣怡", u"梓涵",
    u"诗涵", u"若曦", u"美玲", u"凤英", u"秀兰", u"佳怡", u"思雨", u"月华", u"翠花", u"慧敏",
};

const char16_t* const kExaminers[] = {u"陈立群", u"王晓梅", u"赵志远", u"刘佳"};

// The weight is a share of the sum over the table. next() draws the referrer with below(3), so all
// three slots must be filled.
struct Department {
    const char16_t* name;
    int weight;
    const char16_t* referrers[3];
};

// next() compares these names with literals to choose sex, age and findings, so a name changed
// only here falls through to the general branches. The weights add up to 100, which makes 18 an
// 18% share; next() sums them itself, so another total works too.
const Department kDepartments[] = {
    {u"内科", 18, {u"李建民", u"孙玉珍", u"何文"}},
    {u"外科", 12, {u"张国栋", u"吴海", u"周正"}},
    {u"妇科", 12, {u"林秀云", u"郑丽", u"黄小燕"}},
    {u"产科", 12, {u"刘春华", u"马慧", u"许晴"}},
    {u"儿科", 9, {u"杨帆", u"朱明", u"唐小溪"}},
    {u"急诊科", 9, {u"高峰", u"罗军", u"谢明辉"}},
    {u"体检中心", 14, {u"郭敏", u"梁宇", u"宋佳"}},
    {u"心内科", 7, {u"韩东", u"冯雪", u"邓立"}},
    {u"泌尿外科", 7, {u"曹亮", u"彭志", u"曾凡"}},
};

// One kind of examination: its findings sentences (joined with CR LF) and
// its conclusion.
struct Finding {
    // Slots without a sentence are nullptr, which findingsText() skips.
    const char16_t* findings[3];
    const char16_t* conclusion;
};

// next() takes entry 3, the right kidney stone, by its position for 泌尿外科, so an entry inserted
// before it changes that choice.
const Finding kAbdomen[] = {
    {{u"肝脏大小形态正常，包膜光滑，实质回声均匀，肝内管道结构清晰。",
      u"胆囊大小正常，壁光滑，腔内未见明显异常回声。",
      u"胰腺、脾脏大小形态正常，实质回声均匀。"},
     u"肝、胆、胰、脾未见明显异常。"},
    {{u"肝脏形态饱满，包膜光滑，实质回声细密增强，后方回声衰减，肝内管道结构显示欠清。",
      u"胆囊大小正常，壁光滑，腔内未见明显异常回声。", nullptr},
     u"脂肪肝。"},
    {{u"胆囊大小约72mmX28mm，壁毛糙，腔内可见一强回声团，大小约12mmX9mm，后伴声影，随体位改变而移动。",
      u"肝脏大小形态正常，实质回声均匀。", nullptr},
     u"胆囊结石。"},
    {{u"右肾大小形态正常，集合系统内可见一强回声团，大小约6mmX5mm，后伴声影。",
      u"左肾大小形态正常，集合系统未见分离。", nullptr},
     u"右肾结石。"},
    {{u"肝内可见一无回声区，大小约18mmX15mm，壁薄光滑，后方回声增强。",
      u"CDFI：其内未见血流信号。", nullptr},
     u"肝囊肿。"},
};

// Drawn for 妇科 and for a quarter of the women in departments that have no branch of their own in
// next(); male patients never reach this table.
const Finding kWomen[] = {
    {{u"子宫前位，大小约58mmX52mmX46mm，形态欠规则，肌层回声不均，前壁可见一低回声结节，大小约22mmX18mm，边界清。",
      u"双侧附件区未见明显异常回声。", nullptr},
     u"子宫肌瘤。"},
    {{u"子宫前位，大小形态正常，肌层回声均匀，内膜厚约8mm。", u"左侧卵巢内可见一无回声区，大小约32mmX26mm，壁薄光滑。",
      nullptr},
     u"左侧卵巢囊肿。"},
    {{u"双侧乳腺腺体层增厚，结构紊乱，回声不均。", u"左乳外上象限可见一低回声结节，大小约9mmX6mm，边界清，形态规则。",
      u"双侧腋下未见明显肿大淋巴结。"},
     u"双侧乳腺增生，左乳低回声结节（BI-RADS 3类）。"},
    {{u"子宫前位，大小形态正常，肌层回声均匀，内膜厚约6mm。", u"双侧附件区未见明显异常回声。", nullptr},
     u"子宫及双侧附件未见明显异常。"},
};

const Finding kPregnancy[] = {
    {{u"子宫增大，宫腔内可见一孕囊，大小约28mmX22mm，囊内可见卵黄囊及胚芽，胚芽长约8mm，可见原始心管搏动。", nullptr, nullptr},
     u"宫内早孕，单活胎（约7周）。"},
    {{u"宫内可见一胎儿，头位，双顶径约88mm，股骨长约68mm，胎心率约142次/分。",
      u"胎盘位于子宫前壁，成熟度Ⅱ级，羊水最大深度约52mm。", nullptr},
     u"宫内妊娠，单活胎，头位。"},
    {{u"宫内可见一胎儿，臀位，双顶径约76mm，股骨长约58mm，胎心率约150次/分。",
      u"胎盘位于子宫后壁，成熟度Ⅰ级，羊水最大深度约48mm。", nullptr},
     u"宫内妊娠，单活胎，臀位。"},
};

const Finding kMen[] = {
    {{u"前列腺大小约48mmX38mmX35mm，形态饱满，内部回声不均匀，可见散在强回声光点。",
      u"膀胱充盈可，壁光滑，腔内未见明显异常回声。", nullptr},
     u"前列腺增生并钙化。"},
    {{u"双肾大小形态正常，集合系统未见分离。", u"膀胱充盈可，壁光滑。", u"前列腺大小形态正常，内部回声均匀。"},
     u"双肾、膀胱、前列腺未见明显异常。"},
};

// Thyroid and carotid findings share this table, the 30% alternative to the heart table in 心内科 and
// to the abdomen table in the general departments.
const Finding kNeck[] = {
    {{u"甲状腺左右叶大小正常，右叶内可见一低回声结节，大小约8mmX6mm，边界清，形态规则。",
      u"CDFI：结节内可见少许血流信号。", nullptr},
     u"甲状腺右叶低回声结节（TI-RADS 3类）。"},
    {{u"双侧颈总动脉内中膜增厚，左侧分叉处可见一强回声斑块，大小约8mmX2mm。", u"CDFI：血流通畅。", nullptr},
     u"左侧颈动脉斑块形成。"},
    {{u"甲状腺左右叶大小形态正常，实质回声均匀。", u"CDFI：腺体内血流信号未见异常。", nullptr},
     u"甲状腺未见明显异常。"},
};

const Finding kHeart[] = {
    {{u"各房室腔大小正常，室间隔及左室后壁厚度正常，运动协调。", u"各瓣膜形态及活动未见异常。",
      u"CDFI：各瓣口未见明显异常血流信号。"},
     u"心脏结构及功能未见明显异常。"},
    {{u"左房增大，左室壁增厚，舒张功能减低。", u"CDFI：二尖瓣口可见少量反流信号。", nullptr},
     u"左房增大，左室壁增厚，二尖瓣少量反流。"},
};

const Finding kEmergency[] = {
    {{u"右下腹可见一盲管样结构，外径约9mm，管壁增厚，周围可见少量液性暗区。", nullptr, nullptr},
     u"右下腹所见，考虑阑尾炎，请结合临床。"},
    {{u"左侧股总静脉、腘静脉管腔内可见低回声充填，探头加压管腔不能压闭。", u"CDFI：管腔内未见血流信号。", nullptr},
     u"左下肢深静脉血栓形成。"},
    {{u"腹腔内可见液性暗区，最深约35mm。", u"肝、脾包膜完整。", nullptr},
     u"腹腔积液。"},
};

const Finding kChildren[] = {
    {{u"右下腹可见数个淋巴结回声，较大者约12mmX6mm，皮髓质分界清。", nullptr, nullptr},
     u"肠系膜淋巴结肿大。"},
    {{u"双肾大小形态正常，集合系统未见分离。", u"膀胱充盈可，壁光滑。", nullptr},
     u"双肾、膀胱未见明显异常。"},
    {{u"双侧髋关节α角约62°，β角约50°，骨性髋臼发育良好。", nullptr, nullptr},
     u"双侧髋关节未见明显异常（Graf Ⅰ型）。"},
};

const char16_t* const kRemarks[] = {
    u"建议定期复查。", u"请结合临床。", u"建议三个月后复查。", u"建议进一步检查。", u"仅供临床参考。",
};

const char16_t* const kPlaces[] = {u"城关镇", u"东城区", u"西城区", u"南湖区", u"北山乡", u"新华街道", u"河西区"};
const char16_t* const kStreets[] = {u"人民路", u"解放路", u"建设路", u"中山路", u"幸福街", u"和平路", u"新华村"};
// Used as the address text of kind 4. It is drawn apart from the findings, so the two need not
// name the same part of the body.
const char16_t* const kBodyParts[] = {u"腹部", u"甲状腺", u"右上腹", u"双侧乳腺", u"盆腔", u"颈部", u"双下肢", u"心脏"};

QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

QString findingsText(const Finding& finding)
{
    // The separator goes between sentences only: two sentences and a nullptr give one CR LF and
    // none at the end.
    QStringList lines;
    for (const char16_t* line : finding.findings) {
        if (line)
            lines << text(line);
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

// The day starts one before firstDay because the first next() finds m_leftToday at 0 and moves on
// a day before using it. The seed is widened before the shift, so its top bit is kept and
// different seeds give different starting states.
SampleGenerator::SampleGenerator(quint32 seed, QDate firstDay)
    : m_state(0x9E3779B97F4A7C15ull ^ (quint64(seed) << 1)), m_day(firstDay.addDays(-1))
{
}

// splitmix64: the same numbers on every platform for the same seed.
quint32 SampleGenerator::random()
{
    // Only this addition changes the state; the steps below scramble a copy. The arithmetic relies
    // on unsigned 64-bit wraparound, so the types must stay unsigned.
    quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return quint32((z ^ (z >> 31)) >> 32);
}

// Scales a 32-bit draw to 0..bound-1 by taking the upper half of a 64-bit product: a draw of
// 0x80000000 with bound 100 gives 50. The bound must be positive, since a negative one turns into
// a huge unsigned factor.
int SampleGenerator::below(int bound)
{
    return int((quint64(random()) * quint64(bound)) >> 32);
}

// The draw runs from 0 to 99, so 0 percent is never true and 100 percent is always true. A number
// is used up either way.
bool SampleGenerator::chance(int percent)
{
    return below(100) < percent;
}

// Uses two draws for either sex, one for the surname and one from the given-name table that
// matches.
QString SampleGenerator::personName(bool male)
{
    return text(pick(kSurnames)) + text(male ? pick(kMaleGiven) : pick(kFemaleGiven));
}

// Now and then a blank is typed into the name box; the save removes it.
QString SampleGenerator::typedName(const QString& name)
{
    // One roll decides all cases: 0 to 4 puts a space after the first character, 5 and 6 a
    // full-width space there, 7 a space at the end, and the other 92 leave the name alone. For a
    // surname of two characters the inner blank falls inside the surname.
    const int roll = below(100);
    if (roll < 5)
        return name.left(1) + QLatin1Char(' ') + name.mid(1);
    if (roll < 7)
        return name.left(1) + QChar(0x3000) + name.mid(1);
    if (roll < 8)
        return name + QLatin1Char(' ');
    return name;
}

QByteArray SampleGenerator::picture(int serial, const QDateTime& time)
{
    // The image starts with undefined pixels; the gradient fill below covers the whole rectangle,
    // so it has to come before the texts.
    QImage image(96, 72, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 96, 72);
    // The remainder keeps the hue within 0 to 359, the range fromHsv() accepts. Serial 10 gives
    // 370 % 360 = 10 for one corner and 490 % 360 = 130 for the other, so neighbouring serials
    // differ visibly.
    gradient.setColorAt(0, QColor::fromHsv((serial * 37) % 360, 90, 60));
    gradient.setColorAt(1, QColor::fromHsv((serial * 37 + 120) % 360, 40, 200));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    // The serial is centred in the upper 52 pixel rows and the date in the lower 32, which keeps
    // the two lines of text apart.
    painter.drawText(image.rect().adjusted(0, 0, 0, -20), Qt::AlignCenter, QString::number(serial));
    font.setPixelSize(10);
    painter.setFont(font);
    painter.drawText(image.rect().adjusted(0, 40, 0, 0), Qt::AlignCenter, time.date().toString(Qt::ISODate));
    // Painting is finished before the encoder reads the image.
    painter.end();
    return jpeg::encode(image, 75);
}

// The hospital's identifiers as a worklist hands them over: the patient's
// number, the examination's accession number and a study UID (the UUID
// form 2.25.N, which needs no root of our own). They are made from the
// serial and the state without drawing a number, so the rest of what a seed
// gives stays as it was.
void SampleGenerator::identify(Examination& exam) const
{
    // next() calls this after its last draw, so the state already reflects every choice made for
    // this examination. The serial is mixed in as well, and z then feeds the patient number, the
    // study UID and the examination's identity.
    quint64 z = m_state ^ (quint64(m_serial) * 0xD6E8FEB86659FD93ull);
    z = (z ^ (z >> 32)) * 0xD6E8FEB86659FD93ull;
    z ^= z >> 32;
    // The remainder is 0 to 899999999, so the number has exactly nine digits and no leading zero.
    exam.patientId = QStringLiteral("P%1").arg(100000000 + (z % 900000000));
    // Serial 7 on 1 March 2018 gives US201803010007. The serial wraps after 9999, but a day holds
    // at most 50 examinations, so a number does not recur within its day.
    exam.accessionNumber = QStringLiteral("US%1%2")
                               .arg(m_time.date().toString(QStringLiteral("yyyyMMdd")))
                               .arg(m_serial % 10000, 4, 10, QLatin1Char('0'));
    exam.studyUid = QStringLiteral("2.25.%1").arg(z);
    // The examination's identity: 128 bits mixed from the same state and
    // serial, so unique in practice and the same for the same seed.
    quint64 high = z ^ 0x9E3779B97F4A7C15ull;
    // A second round of mixing turns z into another 64-bit half, so the identity needs no draw
    // either.
    high = (high ^ (high >> 30)) * 0xBF58476D1CE4E5B9ull;
    high = (high ^ (high >> 27)) * 0x94D049BB133111EBull;
    high ^= high >> 31;
    // Each half is padded to 16 hexadecimal digits, which keeps the identity at 32 characters even
    // when a half begins with zeros.
    exam.examId = QStringLiteral("%1%2").arg(high, 16, 16, QLatin1Char('0')).arg(z, 16, 16, QLatin1Char('0'));
    // One in three was sent already: its series and instance UIDs are kept
    // (src/dicom's spelling: both series, then digest and UID of each).
    if (m_serial % 3 == 0) {
        const QString digest = QStringLiteral("%1").arg(z, 16, 16, QLatin1Char('0'));
        // Both %1 markers take the study UID, giving its .1 and .2 children with one backslash
        // between them. The instance UIDs below extend the same two: .1.1 for the picture and .2.1
        // for the report.
        exam.seriesUids = QStringLiteral("%1.1\\%1.2").arg(exam.studyUid);
        exam.imageInstances = QStringLiteral("%1:%2.1.1").arg(digest, exam.studyUid);
        exam.reportInstance = QStringLiteral("%1:%2.2.1").arg(digest, exam.studyUid);
    }
    // As the worklist names the patient and the procedure; the birth date
    // is the age's year back from the examination's, on 1 July.
    if (m_serial % 2 == 0) {
        // The equals sign leaves the first group of the person name empty and puts the Chinese
        // name in the second. trimmed() drops a blank that typedName() put at the end, but one
        // inside the name stays.
        exam.personName = QStringLiteral("=%1").arg(exam.name.trimmed());
        bool numeric = false;
        const int years = exam.age.trimmed().toInt(&numeric);
        if (numeric && exam.ageUnit == 0 && exam.time.isValid())
            exam.birthDate = QStringLiteral("%10701").arg(exam.time.year - years, 4, 10, QLatin1Char('0'));
        exam.requestedProcedure = QStringLiteral("超声检查");
    }
}

Examination SampleGenerator::next()
{
    // Also true on the very first call, which is what starts the first day. The day must advance
    // before m_time is built from it.
    if (m_leftToday == 0) {
        m_day = m_day.addDays(1);
        m_leftToday = 30 + below(21);
        m_time = QDateTime(m_day, QTime(7, 50 + below(10)));
    }
    --m_leftToday;
    // Steps are 4 to 15 minutes. Even 50 steps of 15 minutes from 7:59 end at 20:29, so the time
    // stays within m_day and the times keep rising from one examination to the next.
    m_time = m_time.addSecs(60 * (4 + below(12)));
    ++m_serial;

    int roll = 0;
    for (const Department& department : kDepartments)
        roll += department.weight;
    // Walks the table, taking off each weight until the roll falls inside one: 35 becomes 17 after
    // 内科 and 5 after 外科, and 5 is below 12, so 妇科 is chosen. The roll is below the sum, so some
    // entry matches.
    roll = below(roll);
    const Department* department = &kDepartments[0];
    for (const Department& candidate : kDepartments) {
        if (roll < candidate.weight) {
            department = &candidate;
            break;
        }
        roll -= candidate.weight;
    }
    const QString departmentName = text(department->name);

    bool male;
    // These two departments use no draw for the sex, so the number of draws differs between
    // examinations.
    if (departmentName == QStringLiteral("妇科") || departmentName == QStringLiteral("产科"))
        male = false;
    else if (departmentName == QStringLiteral("泌尿外科"))
        male = chance(85);
    else
        male = chance(48);

    Examination exam;
    exam.time = m_time;
    exam.name = typedName(personName(male));
    exam.sex = male ? schema::Male : schema::Female;
    exam.department = departmentName;
    exam.referrer = text(department->referrers[below(3)]);
    exam.examiner = text(pick(kExaminers));

    // Age, with infants in months or days.
    exam.ageUnit = schema::Years;
    // One child in five gets 1 to 28 days, one in five 1 to 11 months, and the rest 1 to 14 years.
    // Number and unit must be set together, since the text alone does not tell them apart.
    if (departmentName == QStringLiteral("儿科")) {
        const int kind = below(10);
        if (kind < 2) {
            exam.age = QString::number(1 + below(28));
            exam.ageUnit = schema::Days;
        } else if (kind < 4) {
            exam.age = QString::number(1 + below(11));
            exam.ageUnit = schema::Months;
        } else {
            exam.age = QString::number(1 + below(14));
        }
    } else if (departmentName == QStringLiteral("产科")) {
        // The upper bounds are exclusive: this gives 20 to 42 years, 体检中心 below gives 22 to 71,
        // and the other departments 18 to 89.
        exam.age = QString::number(20 + below(23));
    } else if (departmentName == QStringLiteral("体检中心")) {
        exam.age = QString::number(22 + below(50));
    } else {
        exam.age = QString::number(18 + below(72));
    }

    // Address: inpatients by admission or bed number, outpatients by their
    // number or address, screening by body part.
    int addressKind = below(10) < 3 ? 0 : 1 + below(4);
    // For 体检中心 this replaces the kind drawn above in 60% of cases; the first draw has been used up
    // all the same.
    if (departmentName == QStringLiteral("体检中心") && chance(60))
        addressKind = 4;
    exam.addressKind = addressKind;
    // The kinds are the codes of schema::addressKindText(). Kind 1 is the year and six digits,
    // such as 2018345678, kind 2 is eight digits, and kind 3 a bed from 1 to 60.
    switch (addressKind) {
    case 0:
        exam.address = text(pick(kPlaces)) + (chance(10) ? QStringLiteral(" ") : QString()) + text(pick(kStreets))
            + QString::number(1 + below(180)) + QStringLiteral("号");
        break;
    case 1: exam.address = QString::number(m_day.year()) + QString::number(100000 + below(900000)); break;
    case 2: exam.address = QString::number(10000000 + below(90000000)); break;
    case 3: exam.address = QString::number(1 + below(60)) + QStringLiteral("床"); break;
    default: exam.address = text(pick(kBodyParts)); break;
    }

    // What was examined follows the department and the patient.
    const Finding* finding;
    // The pointer refers to the static tables, so it stays valid after pick() returns. Women in
    // 泌尿外科, and the men who miss the 70%, get the fixed kidney stone entry. In the departments
    // left over, a woman first has a 25% chance of the women's table; everyone else is split 70 to
    // 30 between abdomen and neck.
    if (departmentName == QStringLiteral("产科"))
        finding = &pick(kPregnancy);
    else if (departmentName == QStringLiteral("妇科"))
        finding = &pick(kWomen);
    else if (departmentName == QStringLiteral("儿科"))
        finding = &pick(kChildren);
    else if (departmentName == QStringLiteral("急诊科"))
        finding = chance(70) ? &pick(kEmergency) : &pick(kAbdomen);
    else if (departmentName == QStringLiteral("心内科"))
        finding = chance(70) ? &pick(kHeart) : &pick(kNeck);
    else if (departmentName == QStringLiteral("泌尿外科"))
        finding = male && chance(70) ? &pick(kMen) : &kAbdomen[3];
    else if (!male && chance(25))
        finding = &pick(kWomen);
    else
        finding = chance(70) ? &pick(kAbdomen) : &pick(kNeck);
    exam.findings = findingsText(*finding);
    exam.conclusion = text(finding->conclusion);
    if (chance(40))
        exam.remark = text(pick(kRemarks));

    // The picture shows the serial and date set at the top of this call.
    exam.picture = picture(m_serial, m_time);
    // Has to follow the name, age and time, because identify() reads them from the examination.
    identify(exam);
    return exam;
}

// Takes what next() gives and replaces only the time and the identity. A count of zero or less
// saves nothing and returns true.
bool saveSamplesNow(ExamTable& table, int count, quint32 seed, const std::function<void(int saved)>& saved,
                    QString* error)
{
    SampleGenerator generator(seed);
    for (int done = 0; done < count; ++done) {
        Examination exam = generator.next();
        // A new examination of the room, as the diagnosis page starts one.
        exam.time = QDateTime::currentDateTime();
        // The seeded identity would be the same on each run with that seed, so a fresh one marks
        // this as a separate examination.
        exam.examId = newExaminationId();
        if (!table.append(exam).ok) {
            if (error)
                *error = QStringLiteral("examination %1: %2").arg(done + 1).arg(table.lastError());
            return false;
        }
        // Calling an empty std::function would throw, so the callback is tested first. It runs
        // only after the append has succeeded.
        if (saved)
            saved(done + 1);
    }
    return true;
}

// The generator lives outside the batches, so the batch size has no effect on which examinations a
// seed gives.
bool appendSamples(ExamTable& table, int count, quint32 seed, QString* error)
{
    constexpr int kBatch = 2000;
    SampleGenerator generator(seed);
    // A batch touches the ends of every index and of the year's search
    // index part: with the workstation's small page cache a million rows
    // spend most of their time reading those pages again from the file.
    // The store's own cache size comes back when the generation ends.
    const SqlStore::BulkWork bulk(table.store());
    // The outer loop has no step of its own; the inner one advances done. A count of 5000 makes
    // batches of 2000, 2000 and 1000.
    for (int done = 0; done < count;) {
        ExamTable::Batch transaction(table);
        if (!transaction.active()) {
            if (error)
                *error = table.lastError();
            return false;
        }
        for (int i = 0; i < kBatch && done < count; ++i, ++done) {
            // A failure returns before commit() is reached, so this batch is not committed. The
            // number in the message counts from 1 over all batches.
            if (!table.append(generator.next()).ok) {
                if (error)
                    *error = QStringLiteral("examination %1: %2").arg(done + 1).arg(table.lastError());
                return false;
            }
        }
        if (!transaction.commit()) {
            if (error)
                *error = table.lastError();
            return false;
        }
    }
    return true;
}

} // namespace wolan
