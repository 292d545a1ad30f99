#pragma once
// The editing rules of the input box's text field: the proposed text starts selected, so
// typing replaces it; Backspace removes the selection or the last character.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class InputField {
 public:
  enum class Result { Editing, Accepted, Cancelled };
  static constexpr size_t kMaxChars = 64;

  explicit InputField(const std::string& proposed);
  // A key down by virtual key code (Enter, Esc, Back, Delete, arrows, Home, End).
  Result Key(int vk);
  // A typed Windows-1252 character code (32..255 print; control codes are ignored).
  void Char(int code);
  std::string Text() const;  // UTF-8
  bool Selected() const { return selected_; }
  void SelectAll() { selected_ = !chars_.empty(); }

 private:
  std::vector<uint32_t> chars_;  // code points
  bool selected_ = true;
};

}  // namespace plat
