#include "ProgramArguments.h"

namespace quarrow::cli {

ProgramArguments::ProgramArguments(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        pointers_.push_back(argv[i]);
    }
}

}  // namespace quarrow::cli
