// The lists the chat tab's grid StringGrid8 shows: the channels, the miniblog entries
// of the diary and the towns; and the link to the diary that the miniblog modes write to.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>
#include <array>

namespace net {

class ChatStore;
class ChatView;

// Every list of the grid marks the row the last channel selection remembered, drawn apart.
inline constexpr int SelectedRowRole = Qt::UserRole + 1;

// The channels: "Канал", "Описание", "Постов", "Новых", "Возраст", one row per channel
// entry that the grid shows (channelGridRows), the counters empty while 0.
class ChannelGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ChannelGridModel(ChatStore& chat, ChatView& view, QObject* parent = nullptr);

    static constexpr std::array<int, 5> kColumnWidths{100, 300, 50, 50, 50};

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The "Возраст" cell of grid row 1..57, written by the hash-block upload; the next
    // build of the grid puts the entries' own ages back.
    void setAgeText(int row, const QString& text);
    // The grid row (1-based) that shows channel-table entry `entry`; 0 when none does.
    int rowOfEntry(int entry) const;

private:
    void rebuild();
    void countsChanged(int entry);
    int entryOfRow(int modelRow) const;

    ChatStore& m_chat;
    ChatView& m_view;
    int m_rows = 0;
    std::array<QString, 58> m_ageText{};
};

// One diary entry as the miniblog list shows it.
struct MiniblogEntry
{
    QString dateTime;
    QString author;
    QString text;
};

// The diary behind the miniblog and diary modes; the program hands in its own.
class DiaryLink
{
public:
    virtual ~DiaryLink() = default;
    // Saves the lines as one diary entry; throws common::Error when it cannot.
    virtual void saveEntry(const QStringList& lines) = 0;
    // The entries the miniblog list shows, newest first.
    virtual QVector<MiniblogEntry> entries() = 0;
};

// The miniblog list: "Дата время", "Автор", "Запись", "Длина".
class MiniblogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    static constexpr std::array<int, 4> kColumnWidths{100, 300, 50, 50};

    void setEntries(const QVector<MiniblogEntry>& entries);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<MiniblogEntry> m_entries;
};

}  // namespace net
