// The start page's list of pictures in the current save folder, as the
// application and the main frame use it: captured files are added, the list
// is reloaded after a camera starts or goes away, and its first entry (the
// camera's) is renamed when the camera is removed. The start-page thumbnail
// list implements it; until one is installed the application keeps an empty
// stand-in that only remembers its entries.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/messages.h"

class QWidget;

class StartPageList {
 public:
  virtual ~StartPageList() = default;

  // Adds a file that was just written (or refreshes it when listed).
  virtual void AddFile(const QString& path) = 0;
  // Reloads the list from its folder.
  virtual void RefreshItems() = 0;
  // Sets the file (or label) of an entry.
  virtual void SetItemFile(int index, const QString& file) = 0;

  // The list's window inside the start page's view, made once by that view,
  // which sizes it; null for a list without a window (the stand-in).
  virtual QWidget* CreateWindow(QWidget* parent) {
    (void)parent;
    return nullptr;
  }
  // Prepares the list once its window exists.
  virtual void Init() {}
  // Pairs the list with the main frame's folder tree (null while there is none).
  virtual void AssociateTree(QWidget* tree) { (void)tree; }
  // The window that takes the list's commands: WM_COMMAND 32987 asks to
  // delete the selected files (a document's Del sends it). Null while there
  // is none.
  virtual HWND CommandWindow() const { return nullptr; }
};

// Remembers what it was told, so the calls can be seen before the real list exists.
class StandInStartPageList : public StartPageList {
 public:
  void AddFile(const QString& path) override { files_.append(path); }
  void RefreshItems() override { ++refreshes_; }
  void SetItemFile(int index, const QString& file) override {
    if (index == 0)
      first_entry_ = file;
  }

  const QStringList& Files() const { return files_; }
  int Refreshes() const { return refreshes_; }
  const QString& FirstEntry() const { return first_entry_; }

 private:
  QStringList files_;
  int refreshes_ = 0;
  QString first_entry_;
};
