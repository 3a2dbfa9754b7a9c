// Menus built from resource data: Qt menus and actions behind menu handles, check marks and
// enabled states by command or position, and the menu bar of a window.
#include "platform/ui/menus.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/window.h"
#include "platform/ui/window_records.h"

// Defined by the test driver. When it returns true, the popup is not shown and the driver's choice
// is used instead.
bool TakePopupChoice(int* id);  // test_driver.cpp

namespace {
// One entry of a menu as built from data; flags holds the ITEM_ bits that ApplyState copies onto
// the Qt action.
struct MenuItem {
  MenuEntryKind kind = MENU_ITEM;
  int id = 0;
  std::string caption;
  std::uint16_t flags = 0;
  QAction* action = nullptr;  // items and separators (owned by the menu's QMenu or the record)
  MenuHandle popup = 0;       // MENU_POPUP
};

// The record behind a MenuHandle. A bar has no QMenu, so its commands and popup title actions wait
// in barActions until AttachMenuBar adds them to a window's QMenuBar.
struct MenuRecord {
  MenuHandle handle = 0;
  bool isBar = false;
  std::vector<MenuItem> items;
  QMenu* qmenu = nullptr;  // popups; bars keep their actions in `barActions`
  std::vector<QAction*> barActions;
  WindowHandle window = 0;  // window that gets the commands
  // The enclosing menu, or 0 for a top menu. It is used to find the command window and the bar to
  // notify.
  MenuHandle parent = 0;
};

// All live menus by handle, owned here; DeleteTree removes records. A function-local static makes
// the map exist before its first use.
std::map<MenuHandle, std::unique_ptr<MenuRecord>>& Menus() {
  static std::map<MenuHandle, std::unique_ptr<MenuRecord>> menus;
  return menus;
}
// The counter only increases, so a handle is never reused during a run.
MenuHandle gNextMenu = 0x10000;

MenuRecord* FindMenu(MenuHandle h) {
  auto it = Menus().find(h);
  return it == Menus().end() ? nullptr : it->second.get();
}

// Walks up the parents to the first menu that has a window, so a popup of a bar attached to window
// W resolves to W. A menu with its own window, such as a tracked popup, uses that window. Returns
// 0 when none is found.
WindowHandle CommandWindow(MenuRecord* m) {
  while (m && !m->window && m->parent) m = FindMenu(m->parent);
  return m ? m->window : 0;
}

// Captions are Latin-1; '&' passes through unchanged, and Qt reads it as the mnemonic marker.
QString QtCaption(const std::string& caption) { return QString::fromLatin1(caption.c_str()); }

// For a popup entry, the state goes on its QMenu's title action; for other entries it goes on the
// item's own action. A popup whose record is gone is skipped.
void ApplyState(MenuItem& item) {
  QAction* a = item.popup ? (FindMenu(item.popup) ? FindMenu(item.popup)->qmenu->menuAction() : nullptr)
                          : item.action;
  if (!a) return;
  a->setEnabled(!(item.flags & (ITEM_GRAYED | ITEM_DISABLED)));
  // setChecked needs a checkable action, so the action is made checkable before the check state is
  // set.
  if (item.kind == MENU_ITEM) {
    a->setCheckable(true);
    a->setChecked(item.flags & ITEM_CHECKED);
    // A check box is shown only while checked, as menus with check marks do.
    a->setCheckable(item.flags & ITEM_CHECKED);
  }
}

MenuHandle Build(const MenuItemData*& p, bool isBar, MenuHandle parent, bool* ok);

// Creates the Qt side of an entry. In a popup, the QMenu owns the new action. On a bar, which has
// no QMenu, the action is created free and kept in barActions. ApplyState then works on the stored
// copy of the item.
void AddItem(MenuRecord* rec, MenuItem item) {
  QMenu* owner = rec->qmenu;
  if (item.kind == MENU_SEPARATOR) {
    item.action = owner ? owner->addSeparator() : nullptr;
  } else if (item.kind == MENU_ITEM) {
    item.action = owner ? owner->addAction(QtCaption(item.caption)) : new QAction(QtCaption(item.caption));
    MenuHandle mh = rec->handle;
    int id = item.id;
    // The lambda captures the handle and the id, not pointers. It looks up the menu when triggered
    // and sends nothing if no window is found. Using the action as context ends the connection
    // when the action is deleted.
    QObject::connect(item.action, &QAction::triggered, item.action, [mh, id]() {
      WindowHandle w = CommandWindow(FindMenu(mh));
      if (w) SendWindowMessage(w, MSG_COMMAND, WParam(id), PackCommand(0, 0));
    });
    if (!owner) rec->barActions.push_back(item.action);
  } else if (item.kind == MENU_POPUP) {
    // Build has already created and registered the popup, and its QMenu becomes this entry.
    MenuRecord* sub = FindMenu(item.popup);
    sub->qmenu->setTitle(QtCaption(item.caption));
    if (owner) owner->addMenu(sub->qmenu);
    else rec->barActions.push_back(sub->qmenu->menuAction());
  }
  rec->items.push_back(item);
  ApplyState(rec->items.back());
}

// Reads entries from p until MENU_END and recurses at each MENU_POPUP. When a call returns, p
// points at the MENU_END that closed that menu, and the caller's ++p steps past it. Example: POPUP
// "File", ITEM 1, END, ITEM 2, END gives a bar holding popup File (item 1) and item 2. The record
// is registered before its items are read, so AddItem and nested popups find it by handle.
MenuHandle Build(const MenuItemData*& p, bool isBar, MenuHandle parent, bool* ok) {
  auto rec = std::make_unique<MenuRecord>();
  rec->handle = gNextMenu++;
  rec->isBar = isBar;
  rec->parent = parent;
  if (!isBar) rec->qmenu = new QMenu();
  MenuHandle handle = rec->handle;
  MenuRecord* raw = rec.get();
  Menus()[handle] = std::move(rec);
  if (raw->qmenu) {
    // MSG_INITMENU, carrying the bar's handle, is sent only for popups directly under a bar that
    // has a window; deeper sub-menus and free popups send nothing.
    QObject::connect(raw->qmenu, &QMenu::aboutToShow, raw->qmenu, [handle]() {
      MenuRecord* m = FindMenu(handle);
      if (!m) return;
      MenuRecord* top = m;
      while (top->parent && FindMenu(top->parent)) top = FindMenu(top->parent);
      // Opening a popup of the bar starts menu use: the window prepares its items.
      if (top != m && top->isBar && m->parent == top->handle && top->window)
        SendWindowMessage(top->window, MSG_INITMENU, WParam(top->handle), 0);
    });
  }
  for (;; ++p) {
    if (p->kind == MENU_END) return handle;
    MenuItem item;
    item.kind = p->kind;
    item.id = p->id;
    item.caption = p->caption ? p->caption : "";
    item.flags = p->flags;
    if (p->kind == MENU_POPUP) {
      ++p;
      item.popup = Build(p, false, handle, ok);
      if (!*ok) return handle;
    } else if (p->kind != MENU_ITEM && p->kind != MENU_SEPARATOR) {
      *ok = false;
      return handle;
    }
    AddItem(FindMenu(handle), item);
  }
}

// Item by command id (searching sub-menus) or by position.
MenuItem* FindItem(MenuHandle menu, int idOrPosition, int how, MenuRecord** owner = nullptr) {
  // By position, only this menu's own items count. By command, the search goes depth-first in item
  // order, so the first match wins when ids repeat, and owner is set to the menu that directly
  // holds the item.
  MenuRecord* m = FindMenu(menu);
  if (!m) return nullptr;
  if (how == BY_POSITION) {
    if (idOrPosition < 0 || std::size_t(idOrPosition) >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    return &m->items[std::size_t(idOrPosition)];
  }
  for (MenuItem& it : m->items) {
    // Only MENU_ITEM entries match a command id; ids on popups and separators are ignored.
    if (it.kind == MENU_ITEM && it.id == idOrPosition) {
      if (owner) *owner = m;
      return &it;
    }
    if (it.popup)
      if (MenuItem* found = FindItem(it.popup, idOrPosition, how, owner)) return found;
  }
  return nullptr;
}

// Deletes a menu and all its sub-menus. The popup handles and the QMenu pointer are saved before
// the record is erased, because erasing frees the record; the QMenu is deleted after the child
// trees.
void DeleteTree(MenuHandle h) {
  MenuRecord* m = FindMenu(h);
  if (!m) return;
  // Commands placed directly on a bar are actions of their own; popups own their actions.
  if (m->isBar)
    for (MenuItem& it : m->items)
      if (it.kind == MENU_ITEM) delete it.action;
  std::vector<MenuHandle> popups;
  for (MenuItem& it : m->items)
    if (it.popup) popups.push_back(it.popup);
  QMenu* own = m->qmenu;
  Menus().erase(h);
  for (MenuHandle p : popups) DeleteTree(p);
  delete own;
}

// Sets only this record's window; popups reach it through CommandWindow's walk up the parents.
void SetWindowOfTree(MenuHandle h, WindowHandle w) {
  if (MenuRecord* m = FindMenu(h)) m->window = w;
}
}  // namespace

MenuHandle CreateMenuFromData(const MenuItemData* data) {
  if (!data) return 0;
  const MenuItemData* p = data;
  bool ok = true;
  // The top menu is built as a bar, so it has no QMenu and its items go to barActions.
  MenuHandle h = Build(p, true, 0, &ok);
  if (!ok) {
    DeleteTree(h);
    return 0;
  }
  return h;
}

bool DeleteMenu(MenuHandle menu) {
  if (!FindMenu(menu)) return false;
  DeleteTree(menu);
  return true;
}

// Rebuilds the window's QMenuBar from rec->menu. The bar is cleared first so no action of a
// previous menu remains, it is hidden when there is no menu, and the frame is laid out again in
// both cases.
void AttachMenuBar(WindowRecord* rec) {
  if (!rec->menuBar) return;
  rec->menuBar->clear();
  MenuRecord* m = FindMenu(rec->menu);
  if (!m) {
    rec->menuBar->hide();
    LayoutWindowFrame(rec);
    return;
  }
  SetWindowOfTree(rec->menu, rec->handle);
  for (QAction* a : m->barActions) rec->menuBar->addAction(a);
  rec->menuBar->show();
  LayoutWindowFrame(rec);
}

// Clears the bar, deletes the whole tree and zeroes the handle, so later lookups for this window
// find no menu.
void DetachMenu(WindowRecord* rec) {
  if (rec->menuBar) rec->menuBar->clear();
  if (rec->menu) DeleteTree(rec->menu);
  rec->menu = 0;
}

MenuHandle GetWindowMenu(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  return rec ? rec->menu : 0;
}

MenuHandle SetWindowMenu(WindowHandle window, MenuHandle menu) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || !rec->menuBar) return 0;
  MenuHandle old = rec->menu;
  // The old menu loses its window, so its commands stop reaching this window; it stays registered
  // and now belongs to the caller.
  if (MenuRecord* o = FindMenu(old)) o->window = 0;
  // An unknown handle is treated as 0, which removes the bar.
  rec->menu = FindMenu(menu) ? menu : 0;
  AttachMenuBar(rec);
  return old;
}

MenuHandle GetSubMenu(MenuHandle menu, int position) {
  MenuItem* it = FindItem(menu, position, BY_POSITION);
  return it ? it->popup : 0;
}

int GetMenuItemCount(MenuHandle menu) {
  MenuRecord* m = FindMenu(menu);
  return m ? int(m->items.size()) : -1;
}

int CheckMenuItem(MenuHandle menu, int idOrPosition, int how, bool checked) {
  MenuItem* it = FindItem(menu, idOrPosition, how);
  if (!it) return -1;
  int old = (it->flags & ITEM_CHECKED) ? 1 : 0;
  it->flags = checked ? (it->flags | ITEM_CHECKED) : (it->flags & ~ITEM_CHECKED);
  ApplyState(*it);
  return old;
}

bool IsMenuItemChecked(MenuHandle menu, int idOrPosition, int how) {
  MenuItem* it = FindItem(menu, idOrPosition, how);
  return it && (it->flags & ITEM_CHECKED);
}

int EnableMenuItem(MenuHandle menu, int idOrPosition, int how, std::uint16_t state) {
  MenuItem* it = FindItem(menu, idOrPosition, how);
  if (!it) return -1;
  // Example: flags ITEM_CHECKED|ITEM_GRAYED with state 0 become ITEM_CHECKED, and ITEM_GRAYED is
  // returned. Bits of state other than GRAYED and DISABLED are ignored.
  int old = it->flags & (ITEM_GRAYED | ITEM_DISABLED);
  it->flags = std::uint16_t((it->flags & ~(ITEM_GRAYED | ITEM_DISABLED)) |
                            (state & (ITEM_GRAYED | ITEM_DISABLED)));
  ApplyState(*it);
  return old;
}

std::uint16_t GetMenuItemState(MenuHandle menu, int idOrPosition, int how) {
  MenuItem* it = FindItem(menu, idOrPosition, how);
  return it ? it->flags : 0;
}

std::string GetMenuItemText(MenuHandle menu, int idOrPosition, int how) {
  MenuItem* it = FindItem(menu, idOrPosition, how);
  return it ? it->caption : std::string();
}

bool SetMenuItemText(MenuHandle menu, int idOrPosition, int how, const std::string& text) {
  MenuItem* it = FindItem(menu, idOrPosition, how);
  if (!it) return false;
  it->caption = text;
  if (it->action) it->action->setText(QtCaption(text));
  return true;
}

bool ShowMenuItem(MenuHandle menu, int idOrPosition, int how, bool shown) {
  MenuItem* it = FindItem(menu, idOrPosition, how);
  // Popup entries have no action of their own, so they give false here.
  if (!it || !it->action) return false;
  it->action->setVisible(shown);
  return true;
}

bool IsMenuItemShown(MenuHandle menu, int idOrPosition, int how) {
  MenuItem* it = FindItem(menu, idOrPosition, how);
  return it && it->action && it->action->isVisible();
}

int GetMenuItemId(MenuHandle menu, int position) {
  MenuItem* it = FindItem(menu, position, BY_POSITION);
  if (!it) return -1;
  return it->kind == MENU_ITEM ? it->id : 0;
}

bool ChooseMenuItem(WindowHandle window, int id) {
  MenuHandle menu = GetWindowMenu(window);
  if (!menu) return false;
  // MSG_INITMENU comes first so the window can update its items. The item is then looked up in the
  // window's current menu, since the handler may have replaced it.
  SendWindowMessage(window, MSG_INITMENU, WParam(menu), 0);
  MenuRecord* owner = nullptr;
  MenuItem* it = FindItem(GetWindowMenu(window), id, BY_COMMAND, &owner);
  if (!it || (it->flags & (ITEM_GRAYED | ITEM_DISABLED))) return false;
  // A popup whose title is disabled cannot be opened.
  for (MenuRecord* m = owner; m && m->parent; m = FindMenu(m->parent)) {
    // Every ancestor's entry for the popup is checked, so an item in File > Recent is refused when
    // either the Recent entry or the File entry is grayed or disabled.
    MenuRecord* parent = FindMenu(m->parent);
    for (MenuItem& pi : parent->items)
      if (pi.popup == m->handle && (pi.flags & (ITEM_GRAYED | ITEM_DISABLED))) return false;
  }
  // lparam is PackCommand(0, 0), whereas accelerators pass NOTIFY_ACCELERATOR.
  SendWindowMessage(window, MSG_COMMAND, WParam(id), PackCommand(0, 0));
  return true;
}

void TrackPopupMenuAt(MenuHandle popup, Point screenPos, WindowHandle window) {
  MenuRecord* m = FindMenu(popup);
  if (!m || !m->qmenu) return;
  int chosen = 0;
  // With the test driver, nothing is shown and no MSG_INITMENU is sent; a choice that is grayed or
  // disabled is dropped as if the menu had been dismissed.
  if (TakePopupChoice(&chosen)) {
    // The test driver chose for the user (0: the menu was dismissed).
    if (chosen && !(GetMenuItemState(popup, chosen, BY_COMMAND) & (ITEM_GRAYED | ITEM_DISABLED)))
      SendWindowMessage(window, MSG_COMMAND, WParam(chosen), 0);
    return;
  }
  // The popup's window is swapped for this call, so through CommandWindow its items' commands go
  // to `window`; the old window is restored afterwards.
  WindowHandle old = m->window;
  m->window = window;
  m->qmenu->exec(QPoint(screenPos.x, screenPos.y));
  // The menu is looked up again after exec, since a handler may have deleted it while the menu was
  // open.
  if ((m = FindMenu(popup))) m->window = old;
}

// ---- Accelerators ------------------------------------------------------------------------------
namespace {
std::map<AccelHandle, std::vector<AccelData>>& Tables() {
  static std::map<AccelHandle, std::vector<AccelData>> tables;
  return tables;
}
// Table handles start at 1, so 0 never names a table.
AccelHandle gNextAccel = 1;
}  // namespace

AccelHandle LoadAcceleratorTable(std::span<const AccelData> table) {
  AccelHandle h = gNextAccel++;
  Tables()[h] = std::vector<AccelData>(table.begin(), table.end());
  return h;
}

void DeleteAcceleratorTable(AccelHandle table) { Tables().erase(table); }

int FindAccelerator(AccelHandle table, int key, std::uint8_t modifiers) {
  auto it = Tables().find(table);
  if (it == Tables().end()) return 0;
  // Only the Shift, Control and Alt bits are compared, and they must match exactly, so
  // Ctrl+Shift+S does not match an entry for Ctrl+S. The first matching entry wins.
  std::uint8_t mods = modifiers & (ACCEL_SHIFT | ACCEL_CONTROL | ACCEL_ALT);
  for (const AccelData& a : it->second)
    if (a.key == key && a.modifiers == mods) return a.command;
  return 0;
}

bool TranslateAcceleratorKey(WindowHandle window, AccelHandle table, int key,
                             std::uint8_t modifiers) {
  int command = FindAccelerator(table, key, modifiers);
  if (!command) return false;
  MenuHandle menu = GetWindowMenu(window);
  // A command that is not in the window's menu is sent without the enabled check.
  if (menu && FindItem(menu, command, BY_COMMAND)) {
    // The window brings its items up to date first, as when its menu opens.
    SendWindowMessage(window, MSG_INITMENU, WParam(menu), 0);
    MenuItem* it = FindItem(GetWindowMenu(window), command, BY_COMMAND);
    // A disabled item consumes the key: true is returned though no command is sent.
    if (it && (it->flags & (ITEM_GRAYED | ITEM_DISABLED))) return true;
  }
  SendWindowMessage(window, MSG_COMMAND, WParam(command), PackCommand(NOTIFY_ACCELERATOR, 0));
  return true;
}

// F1 in an open menu: close the menus and tell the window which item was highlighted.
bool MenuHelpKey(QMenu* qmenu) {
  // Finds the record whose QMenu is the one open; a QMenu that belongs to no record gives false.
  for (auto& [h, m] : Menus()) {
    if (m->qmenu != qmenu) continue;
    WindowHandle window = CommandWindow(m.get());
    if (!window) return false;
    int id = 0;
    QAction* active = qmenu->activeAction();
    // Only command items give an id; a highlighted popup title or separator sends 0.
    for (const MenuItem& it : m->items)
      if (active && it.action == active && it.kind == MENU_ITEM) id = it.id;
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // All open popups are closed first, and the message is posted, so the window receives it after
    // the menus are gone.
    PostWindowMessage(window, MSG_MENUHELPKEY, WParam(id), 0);
    return true;
  }
  return false;
}

// Test driver: opens the popup holding item `id` of the window's menu, highlights the item
// and presses F1 in it, as a user does.
bool PressHelpKeyInMenu(WindowHandle window, int id) {
  MenuRecord* owner = nullptr;
  MenuItem* it = FindItem(GetWindowMenu(window), id, BY_COMMAND, &owner);
  if (!it || !owner || !owner->qmenu) return false;
  // The menu is opened for real so that the active action and key handling behave as they do for a
  // user.
  owner->qmenu->popup(QPoint(0, 0));
  owner->qmenu->setActiveAction(it->action);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(owner->qmenu, &press);
  // If the F1 press leaves the menu open, it is closed here so no popup stays on screen.
  if (owner->qmenu->isVisible()) owner->qmenu->close();
  return true;
}
