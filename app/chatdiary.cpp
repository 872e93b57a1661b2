// ChatDiary: the chat's miniblog entries go to the diary's tables.
#include "app/chatdiary.h"

#include "views/diary.h"
#include "views/ui/chartstab.h"

namespace app {

// Keeps references only, so the diary, the charts tab and the identity must outlive this object;
// the nickname is read on each entries() call, so a later change to it shows up there.
ChatDiary::ChatDiary(views::Diary& diary, views_ui::ChartsTab& charts, const net::Identity& identity)
    : m_diary(diary), m_charts(charts), m_identity(identity)
{ }

void ChatDiary::saveEntry(const QStringList& lines)
{
    // Passes the lines with two empty strings as the other entry fields, then shows the same day
    // that entries() reads, so the page and the returned list agree.
    m_diary.SaveDiaryEntry(views::DiaryInput{lines, QString(), QString()});
    m_charts.ShowDiaryDay(1);
}

QVector<net::MiniblogEntry> ChatDiary::entries()
{
    QVector<net::MiniblogEntry> out;
    // The nickname comes from the identity, not from the stored row.
    for (const views::DiaryEntryRow& row : m_diary.ShowDiaryDay(1).rows)
        out.push_back({row.dateTime, m_identity.Nickname, row.text});
    return out;
}

}  // namespace app
