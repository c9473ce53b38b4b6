/*
 * Maps an error kind to a constant string the caller need not free; the switch has no default, so
 * a value outside the enum yields "error".
 */
#include "xbase/Result.h"

namespace xbase {

const char* to_string(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Io:
      return "I/O error";
    case ErrorKind::NotFound:
      return "not found";
    case ErrorKind::Corrupt:
      return "corrupt";
    case ErrorKind::Unsupported:
      return "unsupported";
    case ErrorKind::InUse:
      return "in use";
    case ErrorKind::Invalid:
      return "invalid";
    case ErrorKind::Exists:
      return "exists";
    case ErrorKind::Duplicate:
      return "duplicate";
  }
  return "error";
}

}  // namespace xbase
