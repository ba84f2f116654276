// Whether this test executable is built with AddressSanitizer: a zvhost run's
// peak memory is then mostly the sanitizer's own (its quarantine keeps up to
// 256 MB of what a run frees), so peak tests skip there.
#pragma once

namespace vlm_test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace vlm_test
