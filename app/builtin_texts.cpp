// The string table's texts for builds without the resource (native tools and tests). The
// Win32 layer loads the same texts from resources/strings.rc with LoadStringA.
// Texts are written here in UTF-8 and handed out in Windows-1257.
#include <iconv.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "app/platform.h"

namespace {

// Built once on first call as a function-local static, so concurrent first calls from several
// threads still see one table. Ids with no entry, such as 15, make BuiltinText return an empty
// text.
const std::map<int, const char*>& Utf8Table() {
    static const std::map<int, const char*> table = {
        {1, "Marquella"},
        {2, "Marquella"},
        {3, "This application is intended for Latvian regional settings! It may look wrong on "
            "your computer! Are you sure you want to continue?"},
        {4, "Marquella: Warning"},
        {5, "Nav iespējams atrast Marquella servera adresi! Iespējams pārtraukts Interneta "
            "savienojums starp Jūsu datoru un serveri, vai arī konfigurācijā nepareizi norādīti "
            "proxy servera parametri. Pamēģiniet pēc brīža pieslēgties vēlreiz. Ja tomēr "
            "neizdodas pieslēgties, tad lūdzu kontaktējieties ar sistēmas administratoru, "
            "nosūtot tam e-pasta paziņojumu uz %s. Vai Jūs vēlaties mainīt proxy servera "
            "parametrus?"},
        {6, "Kļūda"},
        {7, "Nav iespējams inicializēt WinSock2!"},
        {8, "WinSock Kļūda"},
        {9, "Nav iespējams pieslēgties Marquella serverim! Iespējams pārtraukts Interneta "
            "savienojums starp Jūsu datoru un serveri, vai arī konfigurācijā nepareizi norādīti "
            "proxy servera parametri. Pamēģiniet pēc brīža pieslēgties vēlreiz. Ja tomēr "
            "neizdodas pieslēgties, tad lūdzu kontaktējieties ar sistēmas administratoru, "
            "nosūtot tam e-pasta paziņojumu uz %s. Vai Jūs vēlaties mainīt proxy servera "
            "parametrus?"},
        {10, "Kļūda"},
        {11, "Nav iespējams inicializēt savienojumu!"},
        {12, "WinSock Kļūda"},
        {13, "Ir pieejama jauna programmas versija: %u.%u.%u.%u! Vai Jūs vēlaties atvērt tās "
             "mājaslapu?"},
        {14, "Jauna Marquella versija"},
        {16, "Ziņas nav pieejamas"},
        {17, "Norvale Ziņu Marquella"},
        {18, "Nav iespējams atrast proxy serveri! Iespējams pārtraukts Interneta "
             "savienojums starp Jūsu datoru un serveri, vai arī konfigurācijā nepareizi norādīti "
             "proxy servera parametri. Pamēģiniet pēc brīža pieslēgties vēlreiz. Ja tomēr "
             "neizdodas pieslēgties, tad lūdzu kontaktējieties ar sistēmas administratoru, "
             "nosūtot tam e-pasta paziņojumu uz %s. Vai Jūs vēlaties mainīt proxy servera "
             "parametrus?"},
        {19, "Kļūda"},
    };
    return table;
}

// Converts in one iconv call. A Windows-1257 character takes one byte and its UTF-8 form one or
// more, so the output never outgrows the input and size + 4 is enough. For example, "Kļūda" is 7
// UTF-8 bytes; ļ and ū take two each. It becomes 5 bytes, leaving outleft at 11 - 5 = 6. If the
// converter cannot be opened, or a character has no Windows-1257 form, the UTF-8 text is returned
// unchanged.
std::string ToWindows1257(const char* utf8) {
    iconv_t cd = iconv_open("WINDOWS-1257", "UTF-8");
    if (cd == (iconv_t)-1) return utf8;
    // The input is copied into a std::string because iconv takes a non-const char** input pointer.
    std::string in(utf8), out(in.size() + 4, '\0');
    char* inp = &in[0];
    char* outp = &out[0];
    size_t inleft = in.size(), outleft = out.size();
    size_t rc = iconv(cd, &inp, &inleft, &outp, &outleft);
    iconv_close(cd);
    if (rc == (size_t)-1) return utf8;
    // Drops the unwritten tail, keeping only the converted bytes.
    out.resize(out.size() - outleft);
    return out;
}

}  // namespace

// Converts each id at most once, caches it and hands out copies. The mutex guards the cache, so
// any thread may call it. An id missing from the table is not cached and yields an empty text.
std::string BuiltinText(int id) {
    static std::mutex mutex;
    static std::map<int, std::string> converted;
    std::lock_guard<std::mutex> lock(mutex);
    auto hit = converted.find(id);
    if (hit != converted.end()) return hit->second;
    auto it = Utf8Table().find(id);
    if (it == Utf8Table().end()) return std::string();
    // Stores the converted text and returns it in the same step.
    return converted[id] = ToWindows1257(it->second);
}
