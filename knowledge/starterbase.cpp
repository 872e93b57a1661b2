// The knowledge base a new user starts with.
#include "knowledge/starterbase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "common/dates.h"
#include "common/errors.h"
#include "common/textfile.h"
#include "common/texts.h"

namespace knowledge {
namespace {

// Reads the whole file as UTF-8 and throws common::Error naming the path when it cannot be opened,
// so any missing source file stops the build.
QString readUtf8(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw common::Error(QStringLiteral("Не удалось прочитать ") + path);
    return QString::fromUtf8(f.readAll());
}

// Builds the message for a malformed source line; callers pass a 1-based line number, so the first
// line of a file reports as "строка 1".
QString lineError(int line, const QString& what) { return QStringLiteral("строка %1: %2").arg(line).arg(what); }

}  // namespace

// codes[d] keeps the code last seen at depth d and numbers[d] counts siblings at that depth under
// the current parent. For "it A", "  hw B", "  sw C", "news D" the records are it/1/0, it.hw/1/1,
// it.sw/1/2 and news/2/0.
std::vector<EchoRecord> parseCatalogueText(const QString& text)
{
    std::vector<EchoRecord> out;
    QString codes[3];
    int numbers[3] = {0, 0, 0};
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Dropping CR lets files with CR LF line ends parse the same as LF ones.
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == QLatin1Char(' '))
            ++indent;
        // Only leading spaces count as indent. An odd count or six or more spaces throws, so depth
        // is always 0, 1 or 2.
        if (indent % 2 != 0 || indent / 2 > 2)
            throw common::Error(lineError(i + 1, QStringLiteral("отступ должен быть 0, 2 или 4 пробела")));
        const int depth = static_cast<int>(indent / 2);
        const QString body = line.mid(indent).trimmed();
        // The code is the first word of the line and the display name is everything after it,
        // trimmed. A line with only a code has an empty name and throws below.
        const qsizetype space = body.indexOf(QLatin1Char(' '));
        const QString code = space < 0 ? body : body.left(space);
        const QString name = space < 0 ? QString() : body.mid(space).trimmed();
        // Codes are 1 to 32 characters of lowercase Latin letters, digits, "_" and "-".
        static const QRegularExpression codeRe(QStringLiteral("^[a-z0-9_-]{1,32}$"));
        if (!codeRe.match(code).hasMatch() || name.isEmpty())
            throw common::Error(lineError(i + 1, QStringLiteral("нужны код раздела и название")));
        // A nested line needs a parent at the level above. A file that starts with an indented
        // line throws here. So does a depth-2 line that directly follows a new depth-0 line,
        // because that line cleared codes[1].
        if (depth > 0 && codes[depth - 1].isEmpty())
            throw common::Error(lineError(i + 1, QStringLiteral("нет раздела уровнем выше")));
        codes[depth] = code;
        ++numbers[depth];
        // Clearing the deeper levels makes the next child of a new parent start at number 1. It
        // also makes the parent check above reject orphans.
        for (int d = depth + 1; d < 3; ++d) {
            codes[d].clear();
            numbers[d] = 0;
        }
        EchoRecord r;
        r.l1 = codes[0];
        r.l2 = depth >= 1 ? codes[1] : QString();
        r.l3 = depth >= 2 ? codes[2] : QString();
        r.n1 = static_cast<uint8_t>(numbers[0]);
        r.n2 = static_cast<uint8_t>(depth >= 1 ? numbers[1] : 0);
        r.n3 = static_cast<uint8_t>(depth >= 2 ? numbers[2] : 0);
        // l1Copy is filled with the same code as l1.
        r.l1Copy = r.l1;
        // The name passes through common::bounded with the record's display capacity.
        r.displayName = common::bounded(name, EchoRecord::kDisplayCapacity);
        // Every starter section gets access index 0 and priority 5, the same priority the
        // catalogue editor's spin box starts at.
        r.access = 0;
        r.priority = 5;
        out.push_back(r);
    }
    return out;
}

// Each line must split on "|" into exactly six fields. A title or tag list that itself contains
// "|" gives more fields and throws.
std::vector<StarterInfoblock> parseInfoblockList(const QString& text, const QString& htmlFolder)
{
    std::vector<StarterInfoblock> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() != 6)
            throw common::Error(lineError(i + 1, QStringLiteral("нужно шесть полей через |")));
        StarterInfoblock ib;
        InfoblockRecord& r = ib.record;
        r.inib = f[0].trimmed();
        // A starter INIB must be exactly kInibLength characters and pass isSafeInib. This is
        // stricter than isSafeInib alone, which accepts 1 to 20 characters.
        if (r.inib.size() != kInibLength || !isSafeInib(r.inib))
            throw common::Error(lineError(i + 1, QStringLiteral("ИНИБ — десять символов [0-9a-z]")));
        r.typeIB = f[1].trimmed();
        r.dir = f[2].trimmed();
        // Text that does not match the "yyyy-MM-dd HH:mm" format gives an invalid QDateTime and
        // throws.
        const QDateTime created = QDateTime::fromString(f[3].trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!created.isValid())
            throw common::Error(lineError(i + 1, QStringLiteral("дата в виде yyyy-MM-dd HH:mm")));
        // The time goes through common::toDaySerial into the table's own time text, and the update
        // time starts equal to the creation time.
        r.dateTimeCr = InfoblockTable::timeText(common::toDaySerial(created));
        r.dateTimeUpd = r.dateTimeCr;
        r.name = f[4].trimmed();
        r.tags = f[5].trimmed();
        // These fields are fixed for every starter record rather than read from the list.
        r.creater = QStringLiteral("1");
        r.editor = QStringLiteral("1");
        r.version = QStringLiteral("1");
        r.copyright = QStringLiteral("Norvane");
        r.access = QStringLiteral("full access");
        r.marks = QStringLiteral("none");
        r.hash = QStringLiteral("none");
        // Every listed INIB needs its <INIB>.html in htmlFolder. A missing file throws through
        // readUtf8 and aborts the whole list.
        ib.html = readUtf8(QDir(htmlFolder).filePath(r.inib + QStringLiteral(".html")));
        out.push_back(std::move(ib));
    }
    return out;
}

// The steps run in order: make base/p2p, write the catalogue, parse the list, then rebuild the
// table and the .iba files. A bad infoblocks.txt therefore throws after echocat.dat has already
// been written.
int buildStarterBase(const QString& sourceFolder, const QString& outRoot)
{
    const QDir src(sourceFolder);
    const QDir out(outRoot);
    if (!out.mkpath(QStringLiteral("base/p2p")))
        throw common::Error(QStringLiteral("Не удалось создать ") + out.filePath(QStringLiteral("base/p2p")));

    EchoCatalogue catalogue;
    catalogue.setEntries(parseCatalogueText(readUtf8(src.filePath(QStringLiteral("catalogue.txt")))));
    catalogue.save(out.filePath(QStringLiteral("base/echocat.dat")));

    const std::vector<StarterInfoblock> blocks = parseInfoblockList(
        readUtf8(src.filePath(QStringLiteral("infoblocks.txt"))), src.filePath(QStringLiteral("infoblocks")));

    const QString tablePath = out.filePath(QStringLiteral("base/baseib.dbf"));
    // Removing the old table means the table is created anew. Ids then run from 1 in list order.
    QFile::remove(tablePath);
    InfoblockTable table;
    // The decimal separator is set on the dbf before the table is opened or created.
    table.dbf().SetDecimalSeparator(QLatin1Char('.'));
    table.openOrCreate(tablePath);
    for (const StarterInfoblock& ib : blocks) {
        InfoblockRecord r = ib.record;
        // The id is the record count before appending plus one, so the first block gets "1" and
        // the second "2".
        r.id = QString::number(table.recordCount() + 1);
        table.append(r);
        // The file is the document as a text box saves it: Windows-1251 lines ending in CR LF.
        QString html = ib.html;
        // CR LF is reduced to LF and one trailing newline is dropped, so split yields no empty
        // last line. For example, "a\r\nb\r\n" becomes "a\nb" and then {"a", "b"}.
        html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (html.endsWith(QLatin1Char('\n')))
            html.chop(1);
        common::writeTextLines(out.filePath(QStringLiteral("base/p2p/") + r.inib + QStringLiteral(".iba")),
                               html.split(QLatin1Char('\n')));
    }
    table.close();
    // Returns the number of blocks parsed, which equals the number of records appended.
    return static_cast<int>(blocks.size());
}

}  // namespace knowledge
