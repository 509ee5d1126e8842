// What a launcher image supplies besides its code: the driver links the
// launcher's directory creation, which pulls these in with the template
// expansion, but never reads a payload of its own.
extern "C" const wchar_t company_name[] = L"Ombrix Bench";
extern "C" const wchar_t product_name[] = L"startup_bench";
extern "C" const wchar_t version_text[] = L"1.0.0.0";
extern "C" const wchar_t file_version_text[] = L"1.0.0.0";
extern "C" const wchar_t product_version_text[] = L"1.0.0.0";
extern "C" const unsigned char payload_bytes[1] = {0};
extern "C" const unsigned long long payload_length = 0;
