-- A body of Lua 5.4 written for the tokenizer's test: every keyword, operator, kind of numeral,
-- string escape and long bracket level. It is valid Lua; compare_with_lua.py checks it.
local a, b, c = 1, 2.5, "three"
local function f(x, ...)
  if x == nil then return ... elseif x ~= false then goto done end
  ::done::
  for i = 1, 10, 2 do x = x + i end
  for k, v in pairs({}) do break end
  while not x do x = true end
  repeat x = x and 1 or 2 until x
  return x
end
local ops = {1 + 2, 3 - 4, 5 * 6, 7 / 8, 9 % 10, 2 ^ 3, #"len", 7 // 2, 5 & 3, 5 | 3, 5 ~ 3,
  ~5, 1 << 4, 256 >> 4, "a" .. "b", 1 < 2, 1 <= 2, 1 > 2, 1 >= 2, 1 == 2, 1 ~= 2, -a}
local t = {x = 1, ["y"] = 2; [3] = 4}
t.x = t["y"]; f(t.x and 1); t:len()
-- numerals
local n = {0, 3, 345, 0xff, 0XBEBADA, 0xA, 0x7fffffffffffffff, 0xffffffffffffffff,
  0x10000000000000000, 9223372036854775807, 9223372036854775808, 18446744073709551616,
  3.0, 3.1416, 314.16e-2, 0.31416E1, 34e1, .5, 5., 1e308, 1e309, 2E+3, 7e-0,
  0x0.1E, 0xA23p-4, 0X1.921FB54442D18P+1, 0x.8p1, 0x1p-1074, 0x8., 0x1P4}
-- short strings
local s1 = "plain", 'single', "it's", 'say "hi"', ""
local s2 = "\a\b\f\n\r\t\v\\\"\'"
local s3 = "line one\
line two"
local s4 = "skip \z
           blanks and newlines \z    here"
local s5 = "\x41\x62\xff\x00", "\65\066\0067\255\0", "\u{41}\u{7FF}\u{FFFF}\u{10FFFF}\u{7FFFFFFF}"
local s6 = '\'' .. "\"" .. '--not a comment' .. "[[not long]]"
-- long strings
local l0 = [[]]
local l1 = [[
first newline skipped]]
local l2 = [==[
a ]] and ]=] inside, ]===] too
]==]
local l3 = [=[one
two
three]=]
local l4 = [=[ends with bracket]]=]
--[[ a long
comment ]] local after = 1
--[==[ level two ]] ]=] still
comment ]==]
--[ not long
--[= not long either
---[[ a line comment
--
local last = a..b..c, 1 .. 2 -- the end
