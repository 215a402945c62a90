/*
 * Edits the lists of examining doctors, departments and each department's referring doctors, and
 * answers an edit with a ListChange from which a view can update the affected row. The actions for
 * typed names strip blanks and check the name before they change anything. The append helpers then
 * do the writing, and learn() shares them but reports flags instead of messages. Examiners and
 * department names are served from memory and written through, while a department's doctors are
 * read from the file on each call.
 */
#include "preferences/reference_lists.h"

#include "records/schema.h"

namespace wolan {

namespace {

const QString kDoctorsSection = QStringLiteral("jcys");
const QString kDoctorsKey = QStringLiteral("jcysxm");
const QString kDepartmentsSection = QStringLiteral("sjks");
const QString kSeparator = QStringLiteral("§");

ListMessage refusal(const QString& text)
{
    return {ListMessage::Kind::Refusal, text};
}

ListMessage success(const QString& text)
{
    return {ListMessage::Kind::Success, text};
}

// Leaves what at Nothing and position at -1, so a refusal can be told from an edit without looking
// at the message.
ListChange refused(const QString& text)
{
    ListChange change;
    change.message = refusal(text);
    return change;
}

ListChange changed(ListChange::What what, const QString& name, int position, const QString& text)
{
    return {what, name, position, success(text)};
}

} // namespace

QString ListMessage::title() const
{
    return kind == Kind::Success ? QStringLiteral("操作成功") : QStringLiteral("提示");
}

ReferenceLists::ReferenceLists(IniFile& file)
    : m_file(&file),
      m_departments(file.keys(kDepartmentsSection)),
      m_examinersStored(file.readValue(kDoctorsSection, kDoctorsKey))
{
    // Split here and not in the initialiser list: m_examiners is declared before
    // m_examinersStored, so up there it would be built from a string not yet constructed.
    m_examiners = splitList(m_examinersStored);
}

// An empty name passes, as the loop finds nothing to reject, so callers test for emptiness
// themselves.
bool ReferenceLists::storableName(const QString& name)
{
    for (QChar c : name) {
        if (c == u'§' || c == u'=' || c == u'[' || c == u']' || c.category() == QChar::Other_Control
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

const QString& ReferenceLists::unstorableNameText()
{
    static const QString text = QStringLiteral("名称中不能含有“§”“=”“[”“]”或换行符，请修改后再操作。");
    return text;
}

int ReferenceLists::departmentPosition(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < m_departments.size(); ++i) {
        // Typing "icu" finds a stored "ICU". Callers that go on to use an existing key take the
        // spelling from m_departments at this position, not the typed one.
        if (m_departments[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ReferenceLists::departmentValue(const QString& department) const
{
    return m_file->readValue(kDepartmentsSection, department);
}

QStringList ReferenceLists::referringDoctors(const QString& department) const
{
    QStringList names = splitList(departmentValue(department));
    // Empty entries would count as rows and shift the positions that the add and remove actions
    // report.
    names.removeAll(QString());
    return names;
}

void ReferenceLists::appendExaminer(const QString& name)
{
    // The stored text grows by the name, so names added earlier in the run
    // stay in the key.
    m_examiners << name;
    m_examinersStored += name + kSeparator;
    m_file->writeValue(kDoctorsSection, kDoctorsKey, m_examinersStored);
}

ListChange ReferenceLists::addExaminer(const QString& typed)
{
    const QString name = schema::removeBlanks(typed);
    if (name.isEmpty())
        return refused(QStringLiteral("请指定具体名单再操作。"));
    if (!storableName(name))
        return refused(unstorableNameText());
    // Compared exactly, unlike departments: two examiners whose names differ only in letter case
    // are both accepted.
    if (m_examiners.contains(name))
        return refused(QStringLiteral("此名单于已存在于列表中，无需添加。"));
    appendExaminer(name);
    return changed(ListChange::What::Added, name, int(m_examiners.size()) - 1,
                   QStringLiteral("此名单已加入检查医师列表中。"));
}

ListChange ReferenceLists::removeExaminer(const QString& typed)
{
    const QString name = schema::removeBlanks(typed);
    if (name.isEmpty())
        return refused(QStringLiteral("请指定具体名单再操作。"));
    const int position = int(m_examiners.indexOf(name));
    if (position < 0)
        return refused(QStringLiteral("此名单并不在列表中，无需删除。"));
    m_examiners.removeAt(position);
    // The stored text is rebuilt from the shortened list, because appendExaminer extends this text
    // and would otherwise write the removed name back with the next addition.
    m_examinersStored = joinList(m_examiners);
    m_file->writeValue(kDoctorsSection, kDoctorsKey, m_examinersStored);
    return changed(ListChange::What::Removed, name, position, QStringLiteral("此名单已从列表中删除。"));
}

void ReferenceLists::appendDepartment(const QString& name, const QString& firstDoctor)
{
    m_departments << name;
    // The key is written even without a doctor, since the key itself is what records the
    // department. A first doctor "A" is stored as "A§", ready for the next name to be appended.
    m_file->writeValue(kDepartmentsSection, name, firstDoctor.isEmpty() ? QString() : firstDoctor + kSeparator);
}

ListChange ReferenceLists::addDepartment(const QString& typed)
{
    const QString name = schema::removeBlanks(typed);
    // An empty name gives an empty change with no message, whereas the examiner actions refuse it
    // with a text.
    if (name.isEmpty())
        return {};
    if (!storableName(name))
        return refused(unstorableNameText());
    if (departmentPosition(name) >= 0)
        return refused(QStringLiteral("此科室已存在于送检科室列表中，无需添加。"));
    appendDepartment(name, QString());
    return changed(ListChange::What::Added, name, int(m_departments.size()) - 1,
                   QStringLiteral("此科室已加入送检科室列表中。"));
}

ListChange ReferenceLists::removeDepartment(const QString& typed)
{
    const QString name = schema::removeBlanks(typed);
    if (name.isEmpty())
        return {};
    const int position = departmentPosition(name);
    if (position < 0)
        return refused(QStringLiteral("此科室不在送检科室列表中，无需删除。"));
    // takeAt yields the spelling the key was listed under, which is also the name reported back.
    // Deleting the key drops the department's referring doctors with it, as they are its value.
    const QString stored = m_departments.takeAt(position);
    m_file->deleteKey(kDepartmentsSection, stored);
    return changed(ListChange::What::Removed, stored, position, QStringLiteral("此科室已从送检科室列表中删除。"));
}

bool ReferenceLists::appendReferringDoctor(const QString& department, const QString& name)
{
    // Read fresh and written back whole, as the file may have changed.
    const QString value = departmentValue(department);
    // A name already present leaves the file untouched, and the false result lets callers report
    // that nothing was added.
    if (splitList(value).contains(name))
        return false;
    m_file->writeValue(kDepartmentsSection, department, value + name + kSeparator);
    return true;
}

ListChange ReferenceLists::addReferringDoctor(const QString& department, const QString& typed)
{
    if (department.isEmpty() || departmentPosition(department) < 0)
        return refused(QStringLiteral("请选择一个科室。"));
    const QString name = schema::removeBlanks(typed);
    if (name.isEmpty())
        return refused(QStringLiteral("请选择或填写医师姓名。"));
    if (!storableName(name))
        return refused(unstorableNameText());
    // The check above guarantees a valid index here. From this point the listed spelling is used,
    // so letter case in the argument does not matter.
    const QString key = m_departments[departmentPosition(department)];
    // Where the doctor list, which shows the non-empty names, gets it.
    const int position = int(referringDoctors(key).size());
    // The position has to be counted before this call: with two names shown the new one lands at
    // 2, while counting afterwards would give 3. A duplicate ends in an empty change without a
    // message.
    if (!appendReferringDoctor(key, name))
        return {};
    return changed(ListChange::What::Added, name, position, QStringLiteral("此名单已添加到当前科室中。"));
}

ListChange ReferenceLists::removeReferringDoctor(const QString& department, const QString& typed)
{
    if (department.isEmpty() || departmentPosition(department) < 0)
        return refused(QStringLiteral("请选择一个科室。"));
    const QString name = schema::removeBlanks(typed);
    if (name.isEmpty())
        return refused(QStringLiteral("请选择或填写医师姓名。"));
    const QString key = m_departments[departmentPosition(department)];
    // Positions count the names the doctor list shows: empty ones are not shown.
    QStringList names = referringDoctors(key);
    const int position = int(names.indexOf(name));
    if (position < 0)
        return {};
    names.removeAt(position);
    // The list was read without empty entries, so this write also clears them from the stored
    // value. Removing the last doctor leaves the department itself in m_departments.
    m_file->writeValue(kDepartmentsSection, key, joinList(names));
    return changed(ListChange::What::Removed, name, position, QStringLiteral("此名单已从当前科室中删除。"));
}

// Uses the names as passed, without the blank removal of the typed actions. For an unknown
// department "X" with referrer "A", a single write stores "A§" under X and sets both flags.
LearnedNames ReferenceLists::learn(const QString& department, const QString& referrer, const QString& examiner)
{
    LearnedNames learned;
    // A referrer that cannot be stored is treated as absent, so a new department is still learned
    // without it.
    const QString doctor = storableName(referrer) ? referrer : QString();
    // With no usable department there is no key to hold the referrer, so it is skipped as well.
    // The examiner below is judged independently.
    if (!department.isEmpty() && storableName(department)) {
        const int position = departmentPosition(department);
        if (position < 0) {
            appendDepartment(department, doctor);
            learned.department = true;
            learned.referrer = !doctor.isEmpty();
        } else if (!doctor.isEmpty()) {
            learned.referrer = appendReferringDoctor(m_departments[position], doctor);
        }
    }
    if (!examiner.isEmpty() && storableName(examiner) && !m_examiners.contains(examiner)) {
        appendExaminer(examiner);
        learned.examiner = true;
    }
    return learned;
}

} // namespace wolan
