#include "state/NameList.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>

#include <QCollatorSortKey>

namespace velt {

namespace {

// A key that every pair of names the case-blind collation holds equal shares, so that a
// hash finds the candidates and the collator only confirms. It folds case, compatibility
// forms (full-width letters) and the four Turkish i's, and drops the invisible control and
// format characters the collation skips. It may merge more than the collation does;
// confirming handles that.
QString caseBlindKey(const QString& name)
{
    // ASCII, most names: folding is lower case, the normal form changes nothing, and the
    // controls are the only characters dropped.
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        QString key(name.size(), Qt::Uninitialized);
        qsizetype out = 0;
        for (const QChar c : name) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u == 0x7F)
                continue;
            key[out++] = QChar(u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u);
        }
        key.truncate(out);
        return key;
    }
    QString key = name.toCaseFolded().normalized(QString::NormalizationForm_KC).toCaseFolded();
    qsizetype out = 0;
    for (qsizetype i = 0; i < key.size(); ++i) {
        QChar c = key[i];
        const QChar::Category cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Other_Format)
            continue;
        if (c.unicode() == 0x0131 || c.unicode() == 0x0130)
            c = u'i';
        key[out++] = c;
    }
    key.truncate(out);
    return key;
}

} // namespace

NameList::NameList(const QLocale& locale)
{
    setLocale(locale);
}

void NameList::setLocale(const QLocale& locale)
{
    m_collator = QCollator(locale);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    clear();
}

void NameList::clear()
{
    m_names.clear();
    m_byKey.clear();
    m_formSlots.assign(16, FormSlot{});
    m_forms.clear();
    m_formEntry.clear();
    m_seen.assign(16, SeenName{});
}

std::size_t NameList::formSlot(QStringView name, std::size_t hash) const
{
    const std::size_t mask = m_formSlots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const FormSlot& slot = m_formSlots[i];
        if (slot.form < 0 || (slot.hash == hash && QStringView(m_forms[std::size_t(slot.form)]) == name))
            return i;
    }
}

void NameList::addForm(const QString& name, std::size_t hash, int entry)
{
    if (2 * (m_forms.size() + 1) > m_formSlots.size()) {
        std::vector<FormSlot> old(m_formSlots.size() * 2);
        old.swap(m_formSlots);
        const std::size_t mask = m_formSlots.size() - 1;
        for (const FormSlot& slot : old) {
            if (slot.form < 0)
                continue;
            std::size_t i = slot.hash & mask;
            while (m_formSlots[i].form >= 0)
                i = (i + 1) & mask;
            m_formSlots[i] = slot;
        }
    }
    m_formSlots[formSlot(name, hash)] = FormSlot{hash, int(m_forms.size())};
    m_forms.push_back(name);
    m_formEntry.push_back(entry);
}

bool NameList::sameEntry(const QString& a, const QString& b) const
{
    return a.size() == b.size() && m_collator.compare(a, b) == 0;
}

int NameList::findByKey(const QString& name) const
{
    return findByKey(name, caseBlindKey(name));
}

int NameList::findByKey(const QString& name, const QString& key) const
{
    const auto it = m_byKey.constFind(key);
    if (it == m_byKey.cend())
        return -1;
    for (int i : *it) {
        if (sameEntry(m_names[std::size_t(i)], name))
            return i;
    }
    return -1;
}

void NameList::build(const std::vector<QString>& namesInRowOrder)
{
    build(int(namesInRowOrder.size()),
          [&](int i) { return namesInRowOrder[std::size_t(i)]; });
}

void NameList::build(int count, const std::function<QString(int)>& nameAt)
{
    startBuild(count);
    for (int row = 0; row < count; ++row) {
        const QString name = nameAt(row);
        SeenName& seen = seenSlot(name.constData());
        if (!sameString(name, seen.name))
            addSpelling(name, seen);
    }
    finishBuild();
}

void NameList::startBuild(int count)
{
    clear();
    // Room for every row's string up to a cap: a small file should not pay for clearing
    // a cache sized for a million rows.
    m_seen.assign(std::bit_ceil(std::size_t(std::clamp(count, 16, 1 << 16))), SeenName{});
    // A match has a few dozen segments: room for an eighth of the rows as names spares the
    // tables their growing.
    const int expected = std::min(count / 8 + 16, 1 << 16);
    m_byKey.reserve(expected);
    m_formSlots.assign(std::bit_ceil(std::size_t(2 * expected)), FormSlot{});
    m_forms.reserve(std::size_t(expected));
    m_formEntry.reserve(std::size_t(expected));
}

// Pass 1, in row order: every row costs one probe of the spelling table; only a spelling not
// met before goes to the key and the collator. Entries are numbered as first met.
void NameList::addSpelling(const QString& name, SeenName& seen)
{
    const std::size_t hash = qHash(QStringView(name), 0);
    if (const FormSlot& slot = m_formSlots[formSlot(name, hash)]; slot.form >= 0) {
        seen = SeenName{name, m_formEntry[std::size_t(slot.form)]};
        return;
    }
    const QString key = caseBlindKey(name); // costly: once per spelling
    int entry = findByKey(name, key);
    if (entry < 0) {
        entry = int(m_names.size());
        m_names.push_back(name);
        m_byKey[key].push_back(entry);
    }
    addForm(name, hash, entry);
    seen = SeenName{name, entry};
}

void NameList::finishBuild()
{
    // Pass 2: sort only the distinct entries, each turned into a collation key once. The
    // sort is stable, so entries the collation holds equal keep their first-met order.
    const std::size_t n = m_names.size();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(n);
    // Keyed on the case-folded text: the collator's keys ignore its case setting in the C
    // locale (its compare does not), and elsewhere folding changes nothing.
    for (const QString& s : m_names)
        keys.push_back(m_collator.sortKey(s.toCaseFolded()));
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0; });

    std::vector<int> newIndex(n);
    std::vector<QString> sorted;
    sorted.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        newIndex[std::size_t(order[i])] = int(i);
        sorted.push_back(std::move(m_names[std::size_t(order[i])]));
    }
    m_names = std::move(sorted);
    for (int& entry : m_formEntry)
        entry = newIndex[std::size_t(entry)];
    for (SeenName& seen : m_seen)
        if (seen.entry >= 0)
            seen.entry = newIndex[std::size_t(seen.entry)];
    for (auto it = m_byKey.begin(); it != m_byKey.end(); ++it)
        for (int& i : *it)
            i = newIndex[std::size_t(i)];
}

NameList::SeenName& NameList::seenSlot(const QChar* text) const
{
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    return m_seen[((address >> 4) ^ (address >> 18)) & (m_seen.size() - 1)];
}

int NameList::indexOf(const QString& name) const
{
    SeenName& seen = seenSlot(name.constData());
    if (sameString(name, seen.name))
        return seen.entry;
    const FormSlot& slot = m_formSlots[formSlot(name, qHash(QStringView(name), 0))];
    const int entry = slot.form >= 0 ? m_formEntry[std::size_t(slot.form)] : findByKey(name);
    seen.name = name;
    seen.entry = entry;
    return entry;
}

} // namespace velt
