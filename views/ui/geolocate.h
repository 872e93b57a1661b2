// TGeolocate: the window that asks the user to mark their place on the map.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace views_ui {

class TGeolocate : public QDialog
{
    Q_OBJECT
public:
    explicit TGeolocate(QWidget* parent = nullptr);

    // Set by "Указать точное местонахождение", cleared by "Отменить ввод".
    bool PositionRequested() const { return m_positionRequested; }
    QPlainTextEdit* notice() const { return m_notice; }
    // The notice's lines as shown.
    static QStringList noticeLines();

private:
    bool m_positionRequested = false;
    QPlainTextEdit* m_notice = nullptr;
};

}  // namespace views_ui
