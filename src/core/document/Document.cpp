#include "core/document/Document.h"

#include <cstring>

#include "core/document/DialogBase.h"
#include "core/render/Repaint.h"

unsigned long Document::max_history = 20;
unsigned long Document::maxRecentFiles = 20;
std::vector<std::string> Document::recentFiles;

// Every copy kept in the history or the snapshots has phases of its own.
static const unsigned kPhasesCopied = 0x2;

Document::Document(int create) : snapshotPos_(-1), historyPos_(-1) {
  std::memcpy(dialogLayouts_, defParam.dialogLayouts_, sizeof dialogLayouts_);
  for (DialogBase *&d : dialogs_) d = nullptr;
  if (create) SetCurrent(new Scene(1));
}

Document::~Document() {
  for (int kind = 0; kind < kDialogKinds; kind++) {
    if (!dialogs_[kind]) continue;
    // The window writes its rectangle into dialogLayouts_[kind] and empties
    // its slot.
    dialogs_[kind]->SaveLayoutAndDestroy(kind, 0);
    dialogs_[kind] = nullptr;
  }
  // The next document opens its windows where this one left them.
  std::memcpy(defParam.dialogLayouts_, dialogLayouts_, sizeof dialogLayouts_);
}

bool Document::IsOK() const { return current_.get() && !current_->phases_.empty(); }

int Document::MaxRedoLevel() const {
  return static_cast<int>(history_.size()) - historyPos_ - 1;
}

Scene *Document::GetLatestHistory() const {
  if (historyPos_ < 0 || historyPos_ >= static_cast<int>(history_.size())) return nullptr;
  return history_[historyPos_];
}

void Document::PushHistory(unsigned flags) {
  if (!current_.get()) return;
  // The first entry is the state just read: it is not a change.
  if (!history_.empty()) {
    // The first change since the file was read or saved: the file holds
    // the state at the position.
    if (!current_->modified_) savedPos_ = historyPos_;
    current_->modified_ = 1;
  }
  // A new state discards what could have been redone.
  for (long i = static_cast<long>(history_.size()) - 1; i > historyPos_; i--) history_.remove(i);
  if (savedPos_ > historyPos_) savedPos_ = -1;
  history_.add(current_->Clone(flags | kPhasesCopied));
  while (history_.size() > max_history && !history_.empty()) {
    history_.remove(0);
    if (savedPos_ >= 0) savedPos_--;
  }
  historyPos_ = static_cast<int>(history_.size()) - 1;
  if (!current_->modified_) savedPos_ = historyPos_;
}

void Document::KeepFileOf(const Scene &leaving, Scene &next) {
  next.filePath_ = leaving.filePath_;
  next.fileName_ = leaving.fileName_;
  next.formatCode_ = leaving.formatCode_;
  next.comment_ = leaving.comment_;
}

void Document::MoveTo(int t, unsigned flags) {
  Scene *next = history_[t]->Clone(kPhasesCopied);
  if (const Scene *leaving = current_.get()) {
    // Saved since the last change: the file holds the state being left.
    if (!leaving->modified_) savedPos_ = historyPos_;
    KeepFileOf(*leaving, *next);
  }
  next->modified_ = t == savedPos_ ? 0 : 1;
  historyPos_ = t;
  SetCurrent(next);
  NotifyChange(flags | kRestored);
}

bool Document::undo(int n) {
  long t = static_cast<long>(historyPos_) - n;
  if (t < 0 || t >= static_cast<long>(history_.size())) return false;
  // The states being left tell what changed.
  unsigned flags = 0;
  for (long i = t + 1; i <= historyPos_; i++) flags |= history_[i]->changeFlags_;
  MoveTo(static_cast<int>(t), flags);
  return true;
}

bool Document::redo(int n) {
  long t = static_cast<long>(historyPos_) + n;
  if (t < 0 || t >= static_cast<long>(history_.size())) return false;
  unsigned flags = 0;
  for (long i = historyPos_ + 1L; i <= t; i++) flags |= history_[i]->changeFlags_;
  MoveTo(static_cast<int>(t), flags);
  return true;
}

void Document::PushSnapshot() {
  if (!current_.get()) return;
  snapshots_.add(current_->Clone(kPhasesCopied));
  snapshotPos_ = static_cast<int>(snapshots_.size()) - 1;
}

void Document::GotoSnapshot(int i) {
  if (i < 0 || i >= static_cast<int>(snapshots_.size())) return;
  Scene *next = snapshots_[i]->Clone(kPhasesCopied);
  if (const Scene *leaving = current_.get()) {
    KeepFileOf(*leaving, *next);
    next->modified_ = leaving->modified_;
  }
  SetCurrent(next);
  PushHistory(kPhasesCopied);
}

void Document::NotifyChange(unsigned flags) {
  if (current_.get()) current_->NotifyChange(flags);
  for (int kind = 0; kind < kDialogKinds; kind++)
    if (dialogs_[kind]) dialogs_[kind]->OnDocumentChange(flags);
}

int Document::ReopenFile() {
  if (!current_.get()) return -1;
  Scene *copy = current_->Clone(kPhasesCopied);
  // The copy's phases are its own, so emptying their site lists leaves the
  // current scene and the history as they are.
  for (unsigned long i = 0; i < copy->phases_.size(); i++) copy->phases_[i]->sites_.clear();
  if (ReadFile(*copy) != 0) {
    Object::Release(copy);
    return -1;
  }
  SetCurrent(copy);
  PushHistory(kPhasesCopied);
  current_->modified_ = 0;
  savedPos_ = historyPos_;
  return 0;
}

void Document::Repaint(GLContext &ctx, bool antialias) {
  if (current_.get()) ::Repaint(*current_, ctx, antialias);
}

void Document::AppendRecentFiles(const std::string &path) {
  for (size_t i = recentFiles.size(); i-- > 0;)
    if (recentFiles[i] == path) recentFiles.erase(recentFiles.begin() + i);
  recentFiles.push_back(path);
  // A list loaded longer than the limit, or a limit lowered since, comes
  // back within it here.
  while (recentFiles.size() > maxRecentFiles && !recentFiles.empty())
    recentFiles.erase(recentFiles.begin());
}
