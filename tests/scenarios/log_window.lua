-- The add-on's log window as the user sees it: a palette with the resource id the documents
-- give, showing the add-on's notices. A damaged configuration file gives a notice at start.

local f = assert(io.open(wox.config_dir() .. "/WoxbuilderMain.cfg", "wb"))
f:write("this is not a configuration file")
f:close()

wox.start_addon()

local log
for _, p in ipairs(wox.panels()) do
  if p.kind == "palette" and p.resource == 32800 then
    log = p
  end
end
wox.check(log ~= nil, "the log window is listed with its resource id 32800")
wox.check(wox.item(32800, 1).text:find("is damaged", 1, true) ~= nil,
          "it shows the notice: " .. wox.item(32800, 1).text)
wox.check(wox.panel_text(32800):find("palette 32800 ", 1, true) == 1, "and prints its resource id")
