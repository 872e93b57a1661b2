// The echo catalogue of sections.
#include "knowledge/echocatalogue.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <tuple>

#include "common/errors.h"
#include "common/paths.h"
#include "common/texts.h"

namespace knowledge {
namespace {

// Record layout: word0 fills bytes 0..1, so n1..n3 take bytes 2..4. Each string slot is one byte
// wider than the capacity passed to readBounded and writeBounded: L1 at 5 and L2 at 38 are 33
// bytes apart for a 32-character name, the copy spans 81 bytes for 80, and the display name spans
// 129 for 128. access and priority then take the last two of the 316 bytes.
constexpr int kOffN1 = 2;
constexpr int kOffL1 = 5;
constexpr int kOffL2 = 38;
constexpr int kOffL3 = 71;
constexpr int kOffCopy = 104;
constexpr int kOffName = 185;
constexpr int kOffAccess = 314;
constexpr int kOffPriority = 315;

// Text that does not parse as an integer, including an empty field, gives 0 without an error. A
// parsed value outside 0..255 throws, naming the field: " 12 " gives 12, "abc" gives 0, "300" and
// "-1" throw.
uint8_t byteNumber(const QString& text, const char* field)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    if (v < 0 || v > 255)
        throw common::RangeError(
            QStringLiteral("%1: число %2 вне диапазона 0..255").arg(QLatin1String(field), text.trimmed()));
    return static_cast<uint8_t>(v);
}

}  // namespace

// An empty L2 makes the record level 1 even when L3 holds text.
int EchoRecord::level() const
{
    if (l2.isEmpty())
        return 1;
    return l3.isEmpty() ? 2 : 3;
}

QString EchoRecord::sectionPath() const
{
    const QString root = QStringLiteral(".nrv");
    // The path runs from the most specific name to the root, so level 3 reverses the field order
    // to L3.L2.L1.nrv.
    switch (level()) {
    case 1:
        return l1 + root;
    case 2:
        return l2 + QLatin1Char('.') + l1 + root;
    default:
        return l3 + QLatin1Char('.') + l2 + QLatin1Char('.') + l1 + root;
    }
}

QString EchoRecord::nodeText() const { return displayName + QStringLiteral(" #") + sectionPath(); }

void EchoRecord::toBytes(char* out) const
{
    // Zeroing all kSize bytes first leaves zeros in the unused tail of every string slot and in
    // the gaps between fields.
    std::memset(out, 0, kSize);
    qToLittleEndian<quint16>(word0, out);
    out[kOffN1] = static_cast<char>(n1);
    out[kOffN1 + 1] = static_cast<char>(n2);
    out[kOffN1 + 2] = static_cast<char>(n3);
    common::writeBounded(out + kOffL1, kNameCapacity, l1);
    common::writeBounded(out + kOffL2, kNameCapacity, l2);
    common::writeBounded(out + kOffL3, kNameCapacity, l3);
    common::writeBounded(out + kOffCopy, kCopyCapacity, l1Copy);
    common::writeBounded(out + kOffName, kDisplayCapacity, displayName);
    out[kOffAccess] = static_cast<char>(access);
    out[kOffPriority] = static_cast<char>(priority);
}

// Reads exactly kSize bytes from `in`, at the same offsets toBytes writes.
EchoRecord EchoRecord::fromBytes(const char* in)
{
    const auto u = [in](int i) { return static_cast<uint8_t>(in[i]); };
    EchoRecord r;
    r.word0 = qFromLittleEndian<quint16>(in);
    r.n1 = u(kOffN1);
    r.n2 = u(kOffN1 + 1);
    r.n3 = u(kOffN1 + 2);
    r.l1 = common::readBounded(in + kOffL1, kNameCapacity);
    r.l2 = common::readBounded(in + kOffL2, kNameCapacity);
    r.l3 = common::readBounded(in + kOffL3, kNameCapacity);
    r.l1Copy = common::readBounded(in + kOffCopy, kCopyCapacity);
    r.displayName = common::readBounded(in + kOffName, kDisplayCapacity);
    r.access = u(kOffAccess);
    r.priority = u(kOffPriority);
    return r;
}

// Starts with two blank entries, so LastEchoIndex is 1 before any load.
EchoCatalogue::EchoCatalogue(QObject* parent) : QObject(parent), m_entries(2) { }

CatalogueLoad EchoCatalogue::load(const QString& path)
{
    QFile f(common::dataPath(path));
    // A missing file resets to two blank entries and returns fileFound false, without emitting
    // changed().
    if (!f.exists()) {
        m_entries.resize(2);
        return {};
    }
    // An open failure returns before anything is read, so the current entries stay.
    if (!f.open(QIODevice::ReadOnly)) {
        CatalogueLoad r;
        r.fileFound = true;
        r.error = f.errorString();
        return r;
    }
    return load(f);
}

CatalogueLoad EchoCatalogue::load(QIODevice& device)
{
    CatalogueLoad result;
    result.fileFound = true;
    const qint64 size = device.size();
    // Only whole records are read, and at most kMaxEntries of them. For example, 700 bytes give 2
    // records and 68 ignored bytes.
    const qint64 whole = std::min<qint64>(size / EchoRecord::kSize, kMaxEntries);
    result.ignoredBytes = size - whole * EchoRecord::kSize;
    const QByteArray bytes = device.read(whole * EchoRecord::kSize);
    // On a short read the entries are left untouched and ignoredBytes is cleared, so only the
    // error is reported.
    if (bytes.size() != whole * EchoRecord::kSize) {
        result.error = device.errorString();
        result.ignoredBytes = 0;
        return result;
    }
    if (whole == 0) {
        // An empty file leaves LastEchoIndex at -1 in the old program; an index
        // below zero has no meaning, so such a file counts as no catalogue.
        m_entries.resize(2);
        return result;
    }
    std::vector<EchoRecord> entries;
    entries.reserve(static_cast<size_t>(whole));
    for (qint64 i = 0; i < whole; ++i)
        entries.push_back(EchoRecord::fromBytes(bytes.constData() + i * EchoRecord::kSize));
    // The entries are replaced only after every record has been decoded.
    m_entries = std::move(entries);
    result.records = static_cast<int>(whole);
    emit changed();
    return result;
}

QByteArray EchoCatalogue::toBytes() const
{
    // Each entry takes its kSize-byte slot in order, so the result is count() × 316 bytes.
    QByteArray bytes(static_cast<qsizetype>(m_entries.size()) * EchoRecord::kSize, '\0');
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].toBytes(bytes.data() + static_cast<qsizetype>(i) * EchoRecord::kSize);
    return bytes;
}

void EchoCatalogue::save(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(). Any failed
    // step keeps the old catalogue file and throws with the path and the device's error text.
    QSaveFile f(common::dataPath(path));
    const QByteArray bytes = toBytes();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw common::Error(QStringLiteral("Каталог не сохранён: ") + common::dataPath(path) + QStringLiteral(": ")
                            + f.errorString());
}

void EchoCatalogue::setEntries(std::vector<EchoRecord> entries)
{
    // Fewer than two entries are padded with blank records, so LastEchoIndex stays at least 1.
    m_entries = std::move(entries);
    if (m_entries.size() < 2)
        m_entries.resize(2);
    emit changed();
}

EchoRecord EchoCatalogue::recordFromFields(const EchoFields& f)
{
    EchoRecord r;
    r.l1 = common::bounded(f.l1, EchoRecord::kNameCapacity);
    r.l2 = common::bounded(f.l2, EchoRecord::kNameCapacity);
    r.l3 = common::bounded(f.l3, EchoRecord::kNameCapacity);
    // The numbers are checked after the names are cut to capacity; the first out-of-range number
    // throws and no record is returned.
    r.n1 = byteNumber(f.n1, "N1");
    r.n2 = byteNumber(f.n2, "N2");
    r.n3 = byteNumber(f.n3, "N3");
    // l1Copy is not a separate input: it repeats L1, cut to the copy's 80 characters instead of
    // 32.
    r.l1Copy = common::bounded(f.l1, EchoRecord::kCopyCapacity);
    r.displayName = common::bounded(f.displayName, EchoRecord::kDisplayCapacity);
    // The access index is kept within the 11 items of kAccessItems (0..10), and the priority
    // within 1..10, so a priority of 0 becomes 1. word0 stays 0.
    r.access = static_cast<uint8_t>(std::clamp(f.access, 0, static_cast<int>(kAccessItems.size()) - 1));
    r.priority = static_cast<uint8_t>(std::clamp(f.priority, 1, 10));
    return r;
}

int EchoCatalogue::insert(const EchoFields& f)
{
    // The fields are converted before the capacity check, so a bad number throws a RangeError even
    // when the catalogue is full.
    const EchoRecord rec = recordFromFields(f);
    if (m_entries.size() >= static_cast<size_t>(kMaxEntries))
        throw common::RangeError(QStringLiteral("В каталоге уже %1 эхоталогов: больше не помещается").arg(kMaxEntries));
    int after = 0;
    int last = -1;
    // Finds the last entry with the same L1, searching from the end.
    for (int i = lastEchoIndex(); i >= 0; --i) {
        if (m_entries[static_cast<size_t>(i)].l1 == rec.l1) {
            last = i;
            break;
        }
    }
    // From that entry it walks back to the nearest entry whose L2 is the new one or empty, which
    // is the L1 heading itself. Example with entries 1 "news", 2 "world.news", 3
    // "europe.world.news" and 4 "sport.news": a new world.news child gives last=4, stops at 3, and
    // lands at 4. A new level-1 "news" stops at 1 and lands at 2.
    if (last >= 0) {
        after = last;
        for (int i = last; i >= 0; --i) {
            const QString& l2 = m_entries[static_cast<size_t>(i)].l2;
            if (l2 == rec.l2 || l2.isEmpty()) {
                after = i;
                break;
            }
        }
    }
    // With no entry sharing L1, `after` stays 0 and the record goes to index 1, right after the
    // first entry.
    m_entries.insert(m_entries.begin() + after + 1, rec);
    emit changed();
    return after + 1;
}

bool EchoCatalogue::overwrite(int index, const EchoFields& f)
{
    if (index < 0 || index > lastEchoIndex())
        return false;
    // The whole record is rebuilt from the fields, so the stored word0 becomes 0.
    m_entries[static_cast<size_t>(index)] = recordFromFields(f);
    emit changed();
    return true;
}

bool EchoCatalogue::remove(int index)
{
    if (index < 0 || index > lastEchoIndex())
        return false;
    // The entry and everything after it shift down one index.
    m_entries.erase(m_entries.begin() + index);
    // At least three index positions stay; the one freed at the end is blank
    // rather than a second copy of the last entry.
    if (m_entries.size() < 3)
        m_entries.resize(3);
    emit changed();
    return true;
}

int compareNames(const QString& a, const QString& b)
{
    // QByteArray orders by unsigned bytes, a prefix before the longer name.
    const int c = common::toCp1251(a).compare(common::toCp1251(b));
    // The byte comparison's sign is reduced to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void EchoCatalogue::sort()
{
    // The order of repeated adjacent swaps that stop before the first entry
    // with an empty L1: that is a stable sort of the entries in front of it by
    // (L1, L2, L3). Sorting the encoded keys once keeps a large catalogue quick
    // and ends whatever names repeat across groups.
    size_t end = 1;
    // The scan starts at index 1, so entry 0 is always sorted even when its L1 is empty. Example:
    // L1s "b", "a", "", "c" give end=2, which orders "a", "b" and leaves "" and "c" as they were.
    while (end < m_entries.size() && !m_entries[end].l1.isEmpty())
        ++end;
    end = std::min(end, m_entries.size());
    struct Keyed
    {
        QByteArray l1, l2, l3;
        size_t index;
    };
    std::vector<Keyed> keys;
    keys.reserve(end);
    for (size_t i = 0; i < end; ++i)
        keys.push_back(Keyed{common::toCp1251(m_entries[i].l1), common::toCp1251(m_entries[i].l2),
                             common::toCp1251(m_entries[i].l3), i});
    // The same byte order as compareNames.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        // std::tie compares L1 first, then L2, then L3. QByteArray's operator< does the unsigned
        // byte comparison, and stable_sort keeps equal keys in their old order.
        return std::tie(a.l1, a.l2, a.l3) < std::tie(b.l1, b.l2, b.l3);
    });
    std::vector<EchoRecord> sorted;
    sorted.reserve(m_entries.size());
    for (const Keyed& k : keys)
        sorted.push_back(std::move(m_entries[k.index]));
    // Entries from the first empty L1 onward follow the sorted head in their original order.
    for (size_t i = end; i < m_entries.size(); ++i)
        sorted.push_back(std::move(m_entries[i]));
    m_entries = std::move(sorted);
    // changed() is emitted even when no entry moved.
    emit changed();
}

std::vector<CatalogueNode> EchoCatalogue::buildTree() const
{
    std::vector<CatalogueNode> top;
    // Index 0 of the result is always the root. Sections with no level-1 or level-2 node in front
    // of them are attached to it.
    top.push_back(CatalogueNode{QStringLiteral("#nrv"), QStringLiteral("nrv"), {}});
    // Indices rather than pointers: the vectors grow while the tree is built.
    int level1 = -1;  // index into `top`
    int level2 = -1;  // index into the children of its parent
    bool level2UnderRoot = false;
    // Entries are placed in file order: each one attaches to the most recent node one level above
    // it.
    for (const EchoRecord& r : m_entries) {
        if (r.l1.isEmpty())
            continue;  // a blank slot has no section to show
        CatalogueNode node{r.nodeText(), r.sectionPath(), {}};
        switch (r.level()) {
        case 1:
            top.push_back(std::move(node));
            level1 = static_cast<int>(top.size()) - 1;
            // A new level-1 section closes the previous level-2 one, so a level-3 entry directly
            // after it goes to the root.
            level2 = -1;
            break;
        case 2: {
            CatalogueNode& parent = level1 >= 0 ? top[static_cast<size_t>(level1)] : top[0];
            parent.children.push_back(std::move(node));
            level2 = static_cast<int>(parent.children.size()) - 1;
            // Records whether the current level-2 node hangs under the root, so its level-3
            // children are found among the root's children. Example: a level-2 entry before any
            // level-1 entry goes under "#nrv", and the level-3 entry after it goes beneath that
            // node.
            level2UnderRoot = level1 < 0;
            break;
        }
        default: {
            if (level2 < 0) {
                top[0].children.push_back(std::move(node));
                break;
            }
            CatalogueNode& parent1 = level2UnderRoot ? top[0] : top[static_cast<size_t>(level1)];
            parent1.children[static_cast<size_t>(level2)].children.push_back(std::move(node));
            break;
        }
        }
    }
    return top;
}

QString EchoCatalogue::numbersText(const EchoRecord& r)
{
    // Each number is two uppercase hex digits, so 0, 171 and 16 give "00/AB/10".
    const auto hex = [](uint8_t v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    return hex(r.n1) + QLatin1Char('/') + hex(r.n2) + QLatin1Char('/') + hex(r.n3);
}

}  // namespace knowledge
