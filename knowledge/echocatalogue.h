// The echo catalogue of sections: echocat.dat records, the editor's operations and the tree.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QIODevice;

namespace knowledge {

struct EchoRecord
{
    static constexpr int kSize = 316;
    static constexpr int kNameCapacity = 32;
    static constexpr int kCopyCapacity = 80;
    static constexpr int kDisplayCapacity = 128;

    uint16_t word0 = 0;
    uint8_t n1 = 0, n2 = 0, n3 = 0;
    QString l1, l2, l3;
    QString l1Copy;
    QString displayName;
    uint8_t access = 0;
    uint8_t priority = 0;

    // 1 when L2 is empty, 2 when L3 is empty, else 3.
    int level() const;
    // "news.nrv", "world.news.nrv", "europe.world.news.nrv".
    QString sectionPath() const;
    // Display name + " #" + section path.
    QString nodeText() const;

    void toBytes(char* out) const;
    static EchoRecord fromBytes(const char* in);
    bool operator==(const EchoRecord&) const = default;
};

// The editor's input fields, as typed.
struct EchoFields
{
    QString l1, l2, l3;
    QString n1, n2, n3;
    QString displayName;
    int access = 0;  // item index of the access list
    int priority = 1;  // 1..10
};

// One node of the catalogue tree; the tree's first node is the root "#nrv".
struct CatalogueNode
{
    QString text;
    QString path;
    std::vector<CatalogueNode> children;
};

struct CatalogueLoad
{
    bool fileFound = false;
    int records = 0;
    qint64 ignoredBytes = 0;  // an incomplete record at the end, or records past 65536
    QString error;  // read failure; the catalogue is left as it was
};

// The catalogue in memory. Every change, and every load that read the file, is announced
// with changed(), so the trees and the editor's grid follow it.
class EchoCatalogue : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 65536;
    static inline const QStringList kAccessItems = {
        QStringLiteral("full access"), QStringLiteral("j + [2048]"), QStringLiteral("i + [1024]"),
        QStringLiteral("h + [512]"),   QStringLiteral("g + [256]"),  QStringLiteral("f + [128]"),
        QStringLiteral("e + [64]"),    QStringLiteral("D + [32]"),   QStringLiteral("C + [16]"),
        QStringLiteral("B + [8]"),     QStringLiteral("A  [4]")};

    explicit EchoCatalogue(QObject* parent = nullptr);

    // Loads "base/echocat.dat" (or the given file). Without the file LastEchoIndex becomes 1.
    // A read failure is returned in the result and leaves the catalogue as it was.
    CatalogueLoad load(const QString& path);
    CatalogueLoad load(QIODevice& device);
    // Writes entries 0..LastEchoIndex, replacing the file; throws common::Error on failure.
    void save(const QString& path) const;
    QByteArray toBytes() const;

    int lastEchoIndex() const { return static_cast<int>(m_entries.size()) - 1; }
    int count() const { return static_cast<int>(m_entries.size()); }
    const EchoRecord& entry(int index) const { return m_entries.at(static_cast<size_t>(index)); }
    const std::vector<EchoRecord>& entries() const { return m_entries; }
    void setEntries(std::vector<EchoRecord> entries);

    // Builds a record from the editor fields; a number that is not a number gives 0,
    // one outside 0..255 raises common::RangeError naming the field.
    static EchoRecord recordFromFields(const EchoFields& f);
    // "Новый эхоталог": inserts after the entry the catalogue order asks for; returns its index.
    // A full catalogue raises common::RangeError.
    int insert(const EchoFields& f);
    // "Дописать": overwrites entry `index`; false when there is no such entry.
    bool overwrite(int index, const EchoFields& f);
    // "Удалить": removes entry `index`; LastEchoIndex never drops below 2.
    bool remove(int index);
    // "Упорядочить": orders the entries before the first one with an empty L1 by
    // (L1, L2, L3) as unsigned Windows-1251 bytes, keeping equal ones in place.
    void sort();

    // The tree: the root "#nrv" first, then the level-1 sections in file order.
    std::vector<CatalogueNode> buildTree() const;

    // "0A/01/FF"
    static QString numbersText(const EchoRecord& r);

signals:
    void changed();

private:
    std::vector<EchoRecord> m_entries;
};

// Unsigned byte comparison of the Windows-1251 forms, shorter first on a common prefix.
int compareNames(const QString& a, const QString& b);

}  // namespace knowledge
