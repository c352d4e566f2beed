// Sets a flag for the life of a scope and gives it back its old value at
// the end, however the scope is left: the guard of a handler that must not
// answer the changes it makes itself (a table that is refilled, a choice
// that is set from the model).
#pragma once

class FlagScope {
 public:
  explicit FlagScope(bool &flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = old_; }
  FlagScope(const FlagScope &) = delete;
  FlagScope &operator=(const FlagScope &) = delete;

 private:
  bool &flag_;
  bool old_;
};
