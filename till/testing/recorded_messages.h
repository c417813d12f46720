// Shared by the tests of the till's screens: the information boxes of the engine's prompts are
// kept instead of shown, and its questions kept and answered with `answer`, for the life of the
// object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/database_prompts.h"

namespace till::testing {

class RecordedMessages {
 public:
  RecordedMessages() { dud::SetDatabasePrompts(std::make_shared<Recorder>(*this)); }
  ~RecordedMessages() { dud::SetDatabasePrompts(nullptr); }
  RecordedMessages(const RecordedMessages&) = delete;
  RecordedMessages& operator=(const RecordedMessages&) = delete;

  std::vector<std::string> shown;
  std::vector<std::string> asked;
  bool answer = false;

 private:
  class Recorder : public dud::TDUDDatabasePrompts {
   public:
    explicit Recorder(RecordedMessages& messages) : messages_(messages) {}
    void ShowInformation(const std::string& text) override { messages_.shown.push_back(text); }
    bool Confirm(const std::string& question) override {
      messages_.asked.push_back(question);
      return messages_.answer;
    }

   private:
    RecordedMessages& messages_;
  };
};

}  // namespace till::testing
