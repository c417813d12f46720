// Shared by the tests of the till's screens: the information boxes of the engine's prompts are
// kept instead of shown, for the life of the object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/database_prompts.h"

namespace till::testing {

class RecordedMessages {
 public:
  RecordedMessages() { dud::SetDatabasePrompts(std::make_shared<Recorder>(shown)); }
  ~RecordedMessages() { dud::SetDatabasePrompts(nullptr); }
  RecordedMessages(const RecordedMessages&) = delete;
  RecordedMessages& operator=(const RecordedMessages&) = delete;

  std::vector<std::string> shown;

 private:
  class Recorder : public dud::TDUDDatabasePrompts {
   public:
    explicit Recorder(std::vector<std::string>& shown) : shown_(shown) {}
    void ShowInformation(const std::string& text) override { shown_.push_back(text); }

   private:
    std::vector<std::string>& shown_;
  };
};

}  // namespace till::testing
