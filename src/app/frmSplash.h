// The splash window, shown while the program starts and again as the "About" box. "&OK" is the
// only way on.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace korvalen {

class frmSplash : public QDialog
{
    Q_OBJECT
public:
    frmSplash(int channelCount, const QString &versionText, QWidget *parent = nullptr);

    QLabel *TitleLabel() const { return title_; }
    QLabel *ProductLabel() const { return product_; }
    QLabel *NoticeLabel() const { return notice_; }
    QLabel *VersionLabel() const { return version_; }
    QPushButton *OkButton() const { return ok_; }

Q_SIGNALS:
    void OkPressed();

protected:
    // Escape and the window manager's close do not get past the splash; "&OK" does.
    void reject() override {}

private:
    QLabel *title_;
    QLabel *product_;
    QLabel *notice_;
    QLabel *version_;
    QPushButton *ok_;
};

} // namespace korvalen
