// The chat's data.
#include "net/chatdata.h"

#include <QtEndian>
#include <cstring>

#include "common/errors.h"
#include "common/texts.h"

namespace net {
namespace {

// Plain C strings keep the table constexpr; they are decoded from UTF-8 when looked up.
struct ChannelRow
{
    const char* name;
    const char* description;
};

// Names and descriptions of channel-table rows 1..57.
constexpr ChannelRow kChannels[kNamedChannels] = {
    {"SysCanal", "Системный канал"},
    {"ABCcanal", "Канал разработчиков и админов"},
    {"Main", "Основной общий канал"},
    {"NRVNews", "Новости Системы NORVANE"},
    {"Hardware", "Цифровое и аналоговое оборудование"},
    {"Software", "Программное обеспечение"},
    {"SysAdmins", "Системное администрирование"},
    {"Programmers", "Программирование и разработка"},
    {"IT_workers", "Работа и карьера в ИТ"},
    {"Users", "Вопросы пользователей"},
    {"Literatura", "Литература и писатели"},
    {"ProzaKnigi", "Проза: книги и отзывы"},
    {"SF_Knigi", "Научная фантастика"},
    {"Fantasy_Knigi", "Фэнтези: книги и миры"},
    {"Games", "Компьютерные игры"},
    {"FPS_Games", "Шутеры от первого лица"},
    {"Quests", "Квесты и приключения"},
    {"Strategii", "Стратегии"},
    {"WorldCinema", "Мировое кино"},
    {"SovKino", "Советское кино"},
    {"RusKino", "Российское кино"},
    {"Actors", "Актёры и роли"},
    {"Priroda", "Природа и путешествия"},
    {"Ekonomica", "Экономика и финансы"},
    {"Politica", "Политика"},
    {"Bussines", "Бизнес, рынки, тенденции"},
    {"English", "Английский язык"},
    {"Esperanto", "Эсперанто"},
    {"Ino_language", "Иностранные языки"},
    {"Slovan_lang", "Славянские языки"},
    {"Wars", "Войны и военная история"},
    {"Weapons", "Оружие и снаряжение"},
    {"Infowars", "Информационные войны"},
    {"Survivarizm", "Выживание и автономная жизнь"},
    {"Nauka", "Наука"},
    {"Matematika", "Математика"},
    {"Phizika", "Физика"},
    {"Himiya", "Химия"},
    {"Astronomia", "Астрономия и космос"},
    {"Geografia", "География"},
    {"Biologia", "Биология"},
    {"Technika", "Техника и изобретения"},
    {"Culture", "Культура"},
    {"Art", "Искусство"},
    {"Filosofia", "Философия"},
    {"Muzika", "Музыка"},
    {"Pop_muzuka", "Популярная музыка"},
    {"Pop_Art", "Поп-арт"},
    {"Mems", "Мемы"},
    {"PostModern", "Постмодерн"},
    {"Hobby", "Хобби и увлечения"},
    {"Gorod", "Город и горожане"},
    {"Znakomstva", "Знакомства"},
    {"Humor", "Юмор"},
    {"Help", "Помощь новичкам"},
    {"Raznoe", "Разное"},
    {"Pogoda", "Разговоры о погоде"},
};

// Writes little-endian whatever the host order, so a record has the same bytes on every platform.
template<typename T>
void put(char* dest, int offset, T value)
{
    qToLittleEndian(value, dest + offset);
}

template<typename T>
T get(const char* src, int offset)
{
    return qFromLittleEndian<T>(src + offset);
}

}  // namespace

// Zeroes all kSize bytes first. It then lays out Number at 0, Channel at 8, SenderId in 16 bytes
// from 10, Reserved from 27, Time at 48, RelayTime at 56, Ttl at 60, the three flags at 62-64 and
// Text in 255 bytes from 65.
void ChatRecord::writeTo(char* d) const
{
    std::memset(d, 0, kSize);
    put<qint64>(d, 0, Number);
    put<quint16>(d, 8, Channel);
    common::writeBounded(d + 10, 16, SenderId);
    // Copies at most 21 bytes; a shorter Reserved leaves the rest zero from the memset.
    std::memcpy(d + 27, Reserved.constData(), static_cast<size_t>(std::min<qsizetype>(21, Reserved.size())));
    put<double>(d, 48, Time);
    put<quint32>(d, 56, RelayTime);
    put<quint16>(d, 60, Ttl);
    d[62] = static_cast<char>(Encrypted);
    d[63] = static_cast<char>(System);
    d[64] = static_cast<char>(Local);
    common::writeBounded(d + 65, 255, Text);
}

QByteArray ChatRecord::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    writeTo(bytes.data());
    return bytes;
}

// Reads the same offsets back, so s must point at kSize readable bytes. Reserved always comes back
// as 21 bytes.
ChatRecord ChatRecord::fromBytes(const char* s)
{
    ChatRecord r;
    r.Number = get<qint64>(s, 0);
    r.Channel = get<quint16>(s, 8);
    r.SenderId = common::readBounded(s + 10, 16);
    r.Reserved = QByteArray(s + 27, 21);
    r.Time = get<double>(s, 48);
    r.RelayTime = get<quint32>(s, 56);
    r.Ttl = get<quint16>(s, 60);
    r.Encrypted = static_cast<quint8>(s[62]);
    r.System = static_cast<quint8>(s[63]);
    r.Local = static_cast<quint8>(s[64]);
    r.Text = common::readBounded(s + 65, 255);
    return r;
}

// Slots are 1-based, so index 0 is never handed out; anything outside 1..kChatRingSize throws
// RangeError.
ChatRecord& ChatRing::slot(int i)
{
    if (i < 1 || i > kChatRingSize)
        throw common::RangeError();
    return m_slots[static_cast<size_t>(i)];
}

// Reuses the checked non-const overload, which modifies nothing.
const ChatRecord& ChatRing::slot(int i) const { return const_cast<ChatRing*>(this)->slot(i); }

void ChatRing::setIndex(int i)
{
    if (i < 1 || i > kChatRingSize)
        throw common::RangeError();
    m_index = i;
}

// Wraps from kChatRingSize to 1: with size N, index N gives N % N + 1 = 1. The newly reached
// slot's Channel is reset to 0.
void ChatRing::advance()
{
    m_index = m_index % kChatRingSize + 1;
    m_slots[static_cast<size_t>(m_index)].Channel = 0;
}

// The first call writes position 1 and sets count to 1. Each later call writes at position count
// and then increments it.
void ChannelRecent::append(int channel, quint32 ringIndex)
{
    if (channel < 0 || channel >= kChannelCount)
        throw common::RangeError();
    const auto ch = static_cast<size_t>(channel);
    auto& list = m_index[ch];
    quint16& count = m_count[ch];
    list[count == 0 ? 1 : count] = ringIndex;
    ++count;
    // Past ten, positions 2..11 shift down to 1..10, the oldest entry drops out, position 11 is
    // zeroed and count returns to 10, so the next call writes at 10 again.
    if (count > 10) {
        for (int i = 1; i <= 10; ++i)
            list[static_cast<size_t>(i)] = list[static_cast<size_t>(i + 1)];
        list[11] = 0;
        count = 10;
    }
}

int ChannelRecent::count(int channel) const
{
    // An out-of-range channel gives 0 here, while append throws for it.
    return channel >= 0 && channel < kChannelCount ? m_count[static_cast<size_t>(channel)] : 0;
}

std::vector<quint32> ChannelRecent::lines(int channel) const
{
    std::vector<quint32> out;
    const int c = count(channel);
    if (c == 0)
        return out;
    // Position "count" is the one the next line takes: the list is 1..count-1
    // (the first line sits alone in position 1).
    const int last = std::max(1, c - 1);
    for (int i = 1; i <= last; ++i)
        out.push_back(m_index[static_cast<size_t>(channel)][static_cast<size_t>(i)]);
    return out;
}

ChannelEntry& ChannelTable::entry(int i)
{
    // Rows run 0..kChannelCount-1, row 0 included, unlike the 1-based ring.
    if (i < 0 || i >= kChannelCount)
        throw common::RangeError();
    return m_entries[static_cast<size_t>(i)];
}

const ChannelEntry& ChannelTable::entry(int i) const { return const_cast<ChannelTable*>(this)->entry(i); }

// Only the named rows 1..kNamedChannels are reset; row 0 and any later rows keep their contents.
void ChannelTable::InitChannelTable()
{
    for (int i = 1; i <= kNamedChannels; ++i) {
        ChannelEntry& e = entry(i);
        e.Channel = static_cast<quint16>(i);
        e.Name = name(i);
        e.Posts = 0;
        e.Age = 0;
    }
}

// Bubble sort by Posts, highest first, over rows 5..kNamedChannels only, so rows 1-4 keep their
// places. Equal counts are never swapped, so their order is kept.
void ChannelTable::SortChannelTable()
{
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 5; i < kNamedChannels; ++i) {
            if (entry(i).Posts < entry(i + 1).Posts) {
                std::swap(entry(i), entry(i + 1));
                swapped = true;
            }
        }
    }
}

// After sorting, a channel's row can differ from its number, hence the linear search. A channel
// that is not found returns its own number, so channel 0 maps to row 0.
int ChannelTable::entryOf(int channel) const
{
    for (int i = 1; i <= kNamedChannels; ++i)
        if (m_entries[static_cast<size_t>(i)].Channel == channel)
            return i;
    return channel;
}

QString ChannelTable::name(int row)
{
    // Maps 1-based rows onto the 0-based array; any other row gives an empty string.
    return row >= 1 && row <= kNamedChannels ? QString::fromUtf8(kChannels[row - 1].name) : QString();
}

QString ChannelTable::description(int row)
{
    return row >= 1 && row <= kNamedChannels ? QString::fromUtf8(kChannels[row - 1].description) : QString();
}

const std::vector<TtlChoice>& ttlChoices()
{
    // Built once on first use; each caption is paired with its length in seconds, 0 for none.
    static const std::vector<TtlChoice> choices = {
        {"Нет", 0},        {"1 мин", 60},     {"5 мин", 300},     {"10 мин", 600},      {"30 мин", 1800},
        {"1 час", 3600},   {"2 часа", 7200},  {"4 часа", 14400},  {"12 часов", 43200},  {"1 сутки", 86400},
        {"2 дня", 172800}, {"4 дня", 345600}, {"7 дней", 604800}, {"30 дней", 2592000},
    };
    return choices;
}

QString ttlCaption(const TtlChoice& c) { return QString::fromUtf8(c.caption); }

const QStringList& chatCommands()
{
    static const QStringList commands = {
        QStringLiteral("#help"), QStringLiteral("#nickname"), QStringLiteral("#status"),     QStringLiteral("#topic"),
        QStringLiteral("#beep"), QStringLiteral("#cls"),      QStringLiteral("#hashsblock"), QStringLiteral("#getlog"),
    };
    return commands;
}

}  // namespace net
