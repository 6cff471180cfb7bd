# Generates the names whose short names are measured: fixed cases, then random ones
# from a fixed seed (so the list is the same every run).
import random
fixed = ["Program Files", "Glimmora Viewer", "verylongname.txt", "Common Files", "Program Files (x86)",
 "ABC.TXT", "abc.txt", "Abc.Txt", "ABCDEFGH.TXT", "abcdefgh.txt", "ABCDEFGHI.TXT", "ABCDEFGH.TXTX",
 "A", "a", "A.B", "a.b.c", "A.B.C", ".profile", "..x", "a..b", "a b", "A B.TXT", "ab cd.txt",
 "x.jpeg", "X.JPEG", "photo.jpeg", "name.tar.gz", "NAME.TAR.GZ", "readme", "README", "ReadMe",
 "a+b.txt", "A+B.TXT", "a,b", "a;b", "a=b", "a[1].jpg", "A[1].JPG", "~tmp", "~TMP", "A~1", "PROG~FBU",
 "PROGRA~1", "café.jpg", "CAFÉ.JPG", "Glimmöra", "Grün", "Schön", "Été", "été", "Москва.jpg",
 "МОСКВА", "東京.jpg", "表示", "ñ", "Ñ", "ß", "straße.txt", "İstanbul", "ıi", "Kelvin\u212a",
 "Ohm\u2126", "a.\u00e9xt", "abc.\u00e9", "\u00e9\u00e9\u00e9\u00e9\u00e9", "12345678.123", "123456789",
 ".x", "...x", "x.TxT", "x.tXt", "MixedCase", "UPPERCASELONG", "lowercaselong",
 "ab.cdef", "ABCD.EFGH", "a.bcde.fg", "with space.txt", " lead", "two  spaces", "tab\there",
 "a'b", "a`b", "a!b", "a@b", "a#b", "a$b", "a%b", "a^b", "a&b", "a(b)", "a{b}", "a-b", "a_b",
 "sunsets", "Sunsets", "SUNSETS", "collectn.ini", "COLLECTN.INI", "filelist.txt", "glimmora.exe",
 "Glimmora.exe", "pics.aur", "PICS.AUR", "Programme", "ab~cd.txt", "abcd~.txt", "ABCD~1.TXT",
 "aaaa", "aaaaa", "aaaaaaaaa", "aaaaaaaab", "aaaaaaaba", "baaaaaaaa", "a.aaaa", "a.aaab",
 "Program files", "program files", "PROGRAM FILES"]
rnd = random.Random(21)
alphabet = list("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") * 4 + \
    list(" ..__-+,;=[]~!#$%&'()@^`{}") + list("éöüÄÖÜßçñøåæÉÈабвгдеёжзАБВГДЕЁЖЗ表示東京日本語ｱｲ")
names = list(fixed)
seen = set(n.lower() for n in names)
while len(names) < 600:
    n = "".join(rnd.choice(alphabet) for _ in range(rnd.randint(1, 20)))
    if rnd.random() < 0.5:
        n += "." + "".join(rnd.choice(alphabet) for _ in range(rnd.randint(0, 6)))
    n = n.strip(" .")
    if not n or n.lower() in seen or n in (".", ".."):
        continue
    seen.add(n.lower())
    names.append(n)
print("\n".join(names))
