// The meta step of the parser: the server's menu parameters are read from the meta section
// into server_menus. During the first request cycle the menus are rebuilt on every parse and take
// their checked states from the settings; later only a changed meta section rebuilds them, and
// the user's current choices carry over by parameter name and value. Runs under parse_lock;
// server_menus and meta_digest are read and replaced under meta_lock, and a rebuild after the
// first cycle builds the new list outside the lock so readers never wait for the document.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/md5hex.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "doc/fields.h"
#include "doc/markup.h"
#include "doc/parser.h"
#include "doc/records.h"

namespace {

// Only a meta section longer than this is taken as a new set of menus after the first cycle.
constexpr size_t kShortMeta = 10;

std::vector<ServerMenu> BuildMenus(std::string_view meta) {
    std::vector<ServerMenu> menus;
    int32_t next_id = kFirstServerMenuId;
    FieldList list(meta, "menu");
    std::string_view menu_text;
    while (list.Next(&menu_text)) {
        std::string_view visible;
        if (FirstElement(menu_text, "visible", &visible) && visible == "no") continue;
        ServerMenu menu;
        menu.title = FirstElementText(menu_text, "title");
        menu.param_name = FirstElementText(menu_text, "param_name");
        std::string_view type;
        menu.exclusive = FirstElement(menu_text, "type", &type) && type == "exclusive";
        menu.required = FirstElementIsYes(menu_text, "required");
        menu.menu_disabled = FirstElementIsYes(menu_text, "menu_disabled");
        menu.menu_separator = FirstElementIsYes(menu_text, "menu_separator");
        FieldList options(menu_text, "option");
        std::string_view option_text;
        while (options.Next(&option_text)) {
            MenuOption option;
            option.title = FirstElementText(option_text, "title");
            option.param_value = FirstElementText(option_text, "param_value");
            option.command_id = next_id++;
            option.checked = FirstElementIsYes(option_text, "checked");
            option.disabled = FirstElementIsYes(option_text, "disabled");
            option.separator = FirstElementIsYes(option_text, "separator");
            menu.options.push_back(std::move(option));
        }
        if (!menu.options.empty()) {
            menu.first_id = menu.options.front().command_id;
            menu.last_id = menu.options.back().command_id;
        }
        menus.push_back(std::move(menu));
    }
    return menus;
}

// The settings value "[name]" holds "[value]" for every checked option; without a stored value
// the document's own "checked" flags stand.
void ApplyStoredSettings(std::vector<ServerMenu>* menus) {
    for (ServerMenu& menu : *menus) {
        const std::string name = "[" + menu.param_name + "]";
        if (!SettingExists(name)) continue;
        const std::string stored = ReadSettingString(name);
        for (MenuOption& option : menu.options) {
            option.checked = stored.find("[" + option.param_value + "]") != std::string::npos;
        }
    }
}

void CheckFirstSelectable(ServerMenu* menu) {
    for (MenuOption& option : menu->options) {
        if (option.selectable()) {
            option.checked = 1;
            return;
        }
    }
}

void Normalise(std::vector<ServerMenu>* menus) {
    for (ServerMenu& menu : *menus) {
        bool any_checked = false;
        for (MenuOption& option : menu.options) {
            if (!option.selectable()) option.checked = 0;
        }
        if (menu.exclusive) {
            // The last checked option in document order wins.
            for (auto it = menu.options.rbegin(); it != menu.options.rend(); ++it) {
                if (!it->checked) continue;
                if (any_checked) it->checked = 0;
                any_checked = true;
            }
        } else {
            for (const MenuOption& option : menu.options) any_checked |= option.checked != 0;
        }
        if (!any_checked && menu.required) CheckFirstSelectable(&menu);
    }
}

// The user's choices as exact (name, value) pairs. A plain substring search in one
// "name=value;" text would let a choice of "subcat=3" also check "cat=3".
std::set<std::pair<std::string, std::string>> CurrentChoices() {
    std::set<std::pair<std::string, std::string>> choices;
    for (const ServerMenu& menu : server_menus) {
        for (const MenuOption& option : menu.options) {
            if (option.checked) choices.emplace(menu.param_name, option.param_value);
        }
    }
    return choices;
}

}  // namespace

void ParseMenus(const char* meta_text) {
    const std::string_view meta = meta_text ? meta_text : "";
    const std::string digest = Md5Hex(meta.data(), meta.size());

    if (elapsed_ms < 0) {
        std::lock_guard<std::recursive_mutex> lock(meta_lock);
        meta_digest = digest;
        server_menus = BuildMenus(meta);
        ApplyStoredSettings(&server_menus);
        Normalise(&server_menus);
        return;
    }

    std::set<std::pair<std::string, std::string>> choices;
    {
        std::lock_guard<std::recursive_mutex> lock(meta_lock);
        if (digest == meta_digest || meta.size() <= kShortMeta) return;
        meta_digest = digest;
        choices = CurrentChoices();
    }
    std::vector<ServerMenu> menus = BuildMenus(meta);
    for (ServerMenu& menu : menus) {
        for (MenuOption& option : menu.options) {
            option.checked = choices.count({menu.param_name, option.param_value}) ? 1 : 0;
        }
    }
    Normalise(&menus);
    std::lock_guard<std::recursive_mutex> lock(meta_lock);
    server_menus.swap(menus);
}
