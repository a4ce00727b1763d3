// The program runs one structure generation at a time: the generator keeps its run files under fixed names
// in the program's run folder, so a second run beside the first would overwrite them. Whoever starts a
// generator run (the generator dialog, the Expert Mode, the MS Belk proposal) takes the token first and
// refuses the start with kRunRefused when it is taken.
#pragma once

#include <atomic>

class GeneratorRunToken {
 public:
  static constexpr const char* kRunRefused =
      "A structure generation is already running.\nWait until it has ended, or abort it.";

  // Takes the token when it is free; Held() tells whether it was taken. Any thread.
  GeneratorRunToken();
  // Gives the token back when this object holds it.
  ~GeneratorRunToken();
  GeneratorRunToken(const GeneratorRunToken&) = delete;
  GeneratorRunToken& operator=(const GeneratorRunToken&) = delete;

  bool Held() const { return held_; }
  // Gives the token back early; nothing when it is not held.
  void Release();

  // Whether some object holds the token now.
  static bool Busy();

 private:
  bool held_ = false;
  static std::atomic<bool> taken_;
};
