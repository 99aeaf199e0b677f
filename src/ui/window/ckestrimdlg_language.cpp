// The interface language: every switchable text of the window in English or Chinese.
#include "ckestrimdlg.h"

#include "controls/fonts.h"
#include "device/reconnector.h"
#include "panestatusbar.h"
#include "records/recordline.h"
#include "records/recordlistcolumns.h"
#include "records/recordlistmodel.h"
#include "switchedcaptions.h"
#include "thermometermodel.h"
#include "windowtexts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

void CKestrimDlg::OnBnClickedChinese()
{
    SwitchLanguage(Language::Chinese);
}

void CKestrimDlg::OnBnClickedEnglish()
{
    SwitchLanguage(Language::English);
}

// The desk takes the language first, then the window's texts follow: status panes, list captions
// and widths, the CSV header, and the captions of controls found by their numeric object name. A
// caption whose widget is no button, label or group box is left unchanged.
void CKestrimDlg::SwitchLanguage(Language language)
{
    m_station->setLanguage(language);
    for (const StatusPaneCaption &caption : kStatusPaneCaptions)
        ShowInPane(caption.pane, caption.switched.in(language));
    SetListColumnCaptions(*m_station->listModel(), language);
    // Column widths differ per language, so each header section is resized from the same table
    // that supplies its caption.
    for (int column = 0; column < int(kListColumns.size()); ++column)
        m_recordList->horizontalHeader()->resizeSection(
            column, kListColumns[size_t(column)].width.in(language));
    m_csvHeader = RecordColumnsCsv(language);
    for (const SwitchedCaption &caption : kSwitchedCaptions) {
        QWidget *widget = findChild<QWidget *>(QString::number(caption.id));
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(caption.caption.in(language));
        else if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(caption.caption.in(language));
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            group->setTitle(caption.caption.in(language));
    }

    // The verdict on show keeps its judgement; only its words change.
    if (m_fontVerdict) {
        // Each PerLanguage pair holds the Chinese entry first and the English one second, so
        // Chinese gets Heiti 30 and English Arial 20; an unset font stays unset.
        m_fontVerdict =
            PerLanguage<QFont>{PointFont(kFaceHeiti, 30), PointFont(kFaceArial, 20)}.in(language);
    }
    if (m_fontTitle)
        m_fontTitle =
            PerLanguage<QFont>{PointFont(kFaceKaiti, 14), PointFont(kFaceArial, 14)}.in(language);
    // The title and the colours are redrawn after the fonts change, since ApplyControlColours is
    // what puts the fonts on the labels.
    ShowTitleLine();
    ApplyControlColours();

    if (m_central.sender)
        ShowCentralStatus(m_central.sender->status());
    // This saves the new language only once preferences have been restored; before that it does
    // nothing.
    StorePreferences();
    // A model without a device language changes its interface language all the same.
    const DeskView &desk = m_station->view();
    // The command goes to the thermometer only while its port is open and its model has a language
    // setting.
    if (desk.portOpen() && ModelOf(desk.model).has(SettingField::Language))
        m_station->changeSetting(SettingField::Language, int(language));
}

// In Chinese, in() yields the first entry, English; in English, it yields the second, Chinese.
void CKestrimDlg::ToggleLanguage()
{
    // To the other language.
    SwitchLanguage(PerLanguage<Language>{Language::English, Language::Chinese}.in(language()));
}
