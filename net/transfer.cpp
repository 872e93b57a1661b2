// TransferReceiver: received files and infoblocks.
#include "net/transfer.h"

#include <QFile>
#include <QSaveFile>

#include "common/errors.h"
#include "common/guard.h"
#include "common/paths.h"
#include "common/texts.h"
#include "knowledge/sections.h"

namespace net {

// The idle timer is single-shot and is restarted by start() and by every chunk in data(), so it
// fires only after kIdleSeconds pass with no chunk at all; the handler is wrapped by
// common::guarded.
TransferReceiver::TransferReceiver(const common::Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_idle(new QTimer(this))
{
    m_idle->setObjectName(QStringLiteral("TransferIdle"));
    m_idle->setSingleShot(true);
    // 30 seconds gives an interval of 30000 ms.
    m_idle->setInterval(kIdleSeconds * 1000);
    connect(m_idle, &QTimer::timeout, this, common::guarded(this, &TransferReceiver::idleTimeout));
}

TransferReceiver::~TransferReceiver() = default;

// The 64 limit counts bytes of the CP1251 form, not QChars. Both '/' and '\\' are rejected, as are
// the codes 0x00–0x1F and 0x7F, so no folder part or control character passes.
bool TransferReceiver::isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || common::toCp1251(name).size() > 64)
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

// Exactly ten characters, each an ASCII digit or a lowercase ASCII letter: "a1b2c3d4e5" passes,
// while "A1B2C3D4E5" and a nine-character id fail.
bool TransferReceiver::isInfoblockId(const QString& id)
{
    if (id.size() != 10)
        return false;
    for (QChar c : id)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    return true;
}

void TransferReceiver::start(const TransferHeader& header)
{
    // close() drops any earlier uncommitted file without saving it, so a new header arriving
    // mid-transfer ends the old one with nothing written in place.
    close();
    m_header = header;
    // The counters and the idle timer are set before any check, so even a refused header has its
    // data counted through data() until finish() or abandon().
    m_active = true;
    m_discard = false;
    m_received = 0;
    m_size = header.size;
    m_idle->start();
    // An invalid timer lets the first progress() call emit at once.
    m_sinceProgress.invalidate();

    if (header.kind == TransferHeader::File) {
        m_fileName = header.name();
        if (!isPlainFileName(m_fileName))
            return refuse(QStringLiteral("Отклонён файл с недопустимым именем '") + m_fileName.left(80)
                          + QLatin1Char('\''));
        // This is emitted before open(), so the button reacts even when the file then cannot be
        // created.
        if (m_fileName == programFile())
            emit programFileAnnounced();
        open(m_fileName);
        return;
    }

    // The raw header is logged before validation, so refused infoblocks appear in the log too.
    emit logLine(common::fromCp1251(header.raw));
    const QString id = header.identifier();
    if (!isInfoblockId(id))
        return refuse(QStringLiteral("Отклонён инфоблок с недопустимым идентификатором '")
                      + header.pieces.value(1).left(80) + QLatin1Char('\''));
    m_fileName = knowledge::receivedInfoblockFile(id);
    if (!m_table || !m_table->isOpen())
        return refuse(QStringLiteral("инфоблок ") + id + QStringLiteral(": таблица инфоблоков не открыта"));
    const QString misfit = fitRecord();
    if (!misfit.isEmpty())
        return refuse(QStringLiteral("инфоблок ") + id + QStringLiteral(": ") + misfit);
    open(m_fileName);
}

// Field 1 is taken from piece 0, field 2 from the identifier, and fields 3 to 14 from
// pieces.value(f). The first field that does not fit ends the loop and its message is returned; ""
// means every field fit.
QString TransferReceiver::fitRecord()
{
    // Pieces after the keyword: 1 -> field 1, 2 -> identifier, 3 -> size, 4..15 -> fields 3..14.
    knowledge::InfoblockRecord& r = m_record;
    // Resetting clears the previous transfer's values, including marks and hash, which
    // completeInfoblock() later fills from an existing record.
    r = {};
    QString* fields[] = {&r.id,        &r.inib,       &r.typeIB,      &r.creater, &r.editor, &r.dir,  &r.name,
                         &r.copyright, &r.dateTimeCr, &r.dateTimeUpd, &r.version, &r.url,    &r.tags, &r.access};
    for (int f = 1; f <= 14; ++f) {
        // value() yields an empty string for a missing piece, so a short header gives empty fields
        // rather than failing.
        QString value = f == 1 ? m_header.pieces.value(0) : f == 2 ? m_header.identifier() : m_header.pieces.value(f);
        const int width = knowledge::InfoblockTable::fieldSize(f);
        if (knowledge::InfoblockTable::isNumberField(f)) {
            value = value.trimmed();
            QString dotted = value;
            dotted.replace(QLatin1Char(','), QLatin1Char('.'));
            // An empty number counts as valid without parsing. A comma is accepted as the decimal
            // point: "1,5" parses as 1.5. The width is checked on the trimmed text with its comma,
            // so "1,5" is 3 wide.
            bool ok = value.isEmpty();
            if (!ok)
                dotted.toDouble(&ok);
            if (!ok || value.size() > width)
                return QStringLiteral("поле %1: '%2' не число шириной до %3").arg(f).arg(value.left(32)).arg(width);
        } else {
            value = value.left(width);  // a bounded text is cut
        }
        *fields[f - 1] = value;
    }
    return {};
}

bool TransferReceiver::open(const QString& target)
{
    m_file = std::make_unique<QSaveFile>(target);
    // With the fallback off, a failure to create the temporary file fails open() instead of
    // writing straight into the target.
    m_file->setDirectWriteFallback(false);
    if (!m_file->open(QIODevice::WriteOnly)) {
        emit logLine(QStringLiteral("# Не удалось создать файл ") + target + QStringLiteral(": ")
                     + m_file->errorString());
        // The failure is logged and the transfer switches to discarding; start() ignores the
        // returned value.
        discard();
        return false;
    }
    return true;
}

// m_active stays true, so the rest of the announced data is still counted and dropped.
void TransferReceiver::refuse(const QString& why)
{
    emit refused(why);
    discard();
}

void TransferReceiver::discard()
{
    // Destroying an uncommitted QSaveFile leaves the target untouched.
    m_file.reset();
    m_discard = true;
}

void TransferReceiver::data(QByteArrayView bytes)
{
    if (!m_active)
        return;
    // The timer restart and the byte count happen before the discard check, so dropped data still
    // keeps the transfer alive and counted.
    m_idle->start();
    m_received += bytes.size();
    if (m_discard)
        return;
    // A short write refuses the transfer; every later chunk is then dropped.
    if (m_file->write(bytes.data(), bytes.size()) != bytes.size())
        return refuse(QStringLiteral("Ошибка записи файла ") + m_fileName + QStringLiteral(": ")
                      + m_file->errorString());
    progress(false);
}

void TransferReceiver::progress(bool force)
{
    // A few updates a second are plenty for a caption.
    if (m_size <= 0 || (!force && m_sinceProgress.isValid() && m_sinceProgress.elapsed() < 250))
        return;
    m_sinceProgress.start();
    // The percentage is rounded to the nearest whole number. For example, 1234 of 5000 bytes gives
    // (123400 + 2500) / 5000 = 25.
    emit captionText(QStringLiteral("Скачано:") + QString::number((m_received * 100 + m_size / 2) / m_size));
}

void TransferReceiver::finish()
{
    if (!m_active)
        return;
    // A refused or failed transfer ends here with no commit and no End reply.
    if (m_discard) {
        close();
        return;
    }
    // Forcing it shows the last percentage even inside the 250 ms window.
    progress(true);
    // An exception thrown from either completion step becomes a "# " log line. close() runs
    // afterwards in every case, so after a failed commit the temporary file is removed.
    common::runGuarded([this] {
        try {
            if (m_header.kind == TransferHeader::File)
                completeFile();
            else
                completeInfoblock();
        } catch (const std::exception& e) {
            emit logLine(QStringLiteral("# ") + common::errorText(e));
        }
    });
    close();
}

void TransferReceiver::completeFile()
{
    // The existing program file is moved to programFileOld(), after any earlier old copy is
    // removed, so the new file can take its name. A failed rename throws before commit, leaving
    // the received data uncommitted.
    if (m_fileName == programFile()) {
        QFile::remove(programFileOld());
        if (QFile::exists(programFile()) && !QFile::rename(programFile(), programFileOld()))
            throw common::Error(QStringLiteral("Не удалось переименовать ") + programFile());
    }
    // commit() moves the temporary file onto the target name.
    if (!m_file->commit())
        throw common::Error(QStringLiteral("Не удалось сохранить файл ") + m_fileName + QStringLiteral(": ")
                            + m_file->errorString());
    m_file.reset();
    // End is sent only after a successful commit.
    emit sendRequested(wire::End);
}

void TransferReceiver::completeInfoblock()
{
    // The file is committed before the table is touched, so a failed commit leaves the table
    // unchanged.
    if (!m_file->commit())
        throw common::Error(QStringLiteral("Не удалось сохранить файл ") + m_fileName + QStringLiteral(": ")
                            + m_file->errorString());
    m_file.reset();
    // A known identifier replaces its record (keeping the local marks and hash).
    const QString id = m_record.inib;
    const int recNo = m_table->findInib(id);
    // A positive record number is treated as an existing entry and replaced in place; otherwise
    // the record is appended.
    if (recNo > 0) {
        // current() reads the record at the table's position, so goTo() must come first.
        m_table->goTo(recNo);
        const knowledge::InfoblockRecord old = m_table->current();
        m_record.marks = old.marks;
        m_record.hash = old.hash;
        m_table->replace(recNo, m_record);
    } else {
        m_table->append(m_record);
    }
    emit infoblockStored(id);
    emit sendRequested(wire::End);
    emit downloadLogLine(dateTimeText(m_clock.now()) + QLatin1Char('[') + QString::number(m_size)
                         + QStringLiteral("]  Загружен: ") + id + QStringLiteral(".iba"));
}

void TransferReceiver::close()
{
    m_idle->stop();
    m_file.reset();  // an uncommitted QSaveFile removes its temporary file
    // m_fileName, m_size and m_received are kept, so the accessors and abandon()'s message still
    // show the last transfer.
    m_active = false;
    m_discard = false;
}

void TransferReceiver::abandon(const QString& why)
{
    if (!m_active)
        return;
    // The flag must be read before close() clears it.
    const bool quiet = m_discard;  // a refused transfer has had its line
    close();
    if (!quiet)
        emit logLine(QStringLiteral("Загрузка ") + m_fileName + QStringLiteral(" прервана: ") + why);
    // This is emitted whether or not a line was logged, so the framer stops counting in both
    // cases.
    emit abandoned();
}

void TransferReceiver::idleTimeout() { abandon(QStringLiteral("нет данных %1 секунд").arg(kIdleSeconds)); }

}  // namespace net
