// What assistive technology learns of a drop-down list. Qt's own interface on Linux gives a
// closed list's current entry as its name and drops the name the program set, so a screen
// reader heard "None combo box" for a channel's type list. This one keeps the two apart: the
// name says what the list chooses ("Type channel 2"), the value and the text are the entry
// chosen ("None"), and a change made with the arrow keys while the list is closed is spoken.
#pragma once

class QComboBox;
class QString;

namespace korvalen {

// Puts the interface in place for every QComboBox of the program (and the notification role of
// the windows' announcers, see Announce). Call once, after the
// application object exists (Qt's own factory is installed with it, and a later one is asked
// first).
void InstallAccessibleComboBoxes();

// The name a screen reader hears for the list: its accessible name, else the text of the label
// whose buddy it is, without the access-key mark and the colon.
QString ComboBoxName(const QComboBox *box);

} // namespace korvalen
