-- wrk script of bench/server_bench.sh: the ticker's news POST with a personalised 20-item
-- selection. Each request takes the next of the installation ids (and their pass tokens) that
-- the shell script wrote to $MARQUELLA_BENCH_TOKENS, so every reply is enciphered with its own
-- key. HTTP/1.0 closes every connection: "Connection: close" tells wrk so.
local ids, passes = {}, {}
local f = assert(io.open(os.getenv("MARQUELLA_BENCH_TOKENS"), "r"))
for line in f:lines() do
  local uid, pass = line:match("^(%x+) (%x+)$")
  if uid then ids[#ids + 1] = uid; passes[#passes + 1] = pass end
end
f:close()

local body = "&rss=0&menu2[]=101,3,0,1&menu2[]=102,3,0,2&menu2[]=103,3,0,3&menu2[]=104,3,0,4"
local headers = {
  ["Host"] = os.getenv("MARQUELLA_BENCH_HOST"),
  ["User-Agent"] = "Marquella",
  ["Content-type"] = "application/x-www-form-urlencoded",
  ["Connection"] = "close",
}
local n = 0

request = function()
  n = n % #ids + 1
  local target = "/?version=1.1.4.1&uid=" .. ids[n] .. "&win=NT,6,1&pass=" .. passes[n] ..
                 "&encrypt=yes&compress=yes&lang=all&clicks=0"
  return wrk.format("POST", target, headers, body)
end
