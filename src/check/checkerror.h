#pragma once
// The layout check's failure to read or convert a document; its message is
// in the user's words and names the file.
#include <stdexcept>
#include <string>

namespace check {

class CheckError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The check was stopped by the user.
class CheckCancelled : public std::runtime_error {
 public:
  CheckCancelled() : std::runtime_error("版式检查已取消。") {}
};

}  // namespace check
