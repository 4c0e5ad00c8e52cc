// glibc keeps the LOCPATH search list that setlocale builds (CommaLocale sets
// LOCPATH when it has to build its locale) and LeakSanitizer reports it.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
