#pragma once

// The core's SHA-256 under the command line's names.

#include "fileio/Sha256.h"

namespace karben::cli {

using karben::Sha256;
using karben::Sha256Hex;
using karben::UsePortableSha256;

} // namespace karben::cli
