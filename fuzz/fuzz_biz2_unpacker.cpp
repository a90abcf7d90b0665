// TBiz2Unpacker on any bytes (see BodyFuzz.h).
#include "BodyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return body_fuzz::Run(codec::BodyFormat::Biz2, "TBiz2Unpacker", data, size);
}
