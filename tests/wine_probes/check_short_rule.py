import sys
A="ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"
KEEP=set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}")
def wlower(u):
    c=chr(u)
    if 0xd800<=u<0xe000: return u
    l=c.lower()
    if len(l)!=1 or l.upper()!=c: return u
    return ord(l)
def units(s):
    b=s.encode('utf-16-le'); return [b[i]|b[i+1]<<8 for i in range(0,len(b),2)]
def valid83(n):
    if n.count('.')>1 or n.startswith('.'): return False
    base,_,ext=n.partition('.')
    ok=set(KEEP)|{'~'}
    return 1<=len(base)<=8 and len(ext)<=3 and all(c in ok for c in base+ext) and not ('.' in n and not ext)
def short(n):
    if valid83(n): return n
    u=units(n)
    x=0xbeef
    for i in range(len(u)-1):
        x=((x<<3)^(x>>5)^wlower(u[i])^(wlower(u[i+1])<<8))&0xffff
    x=((x<<3)^(x>>5)^wlower(u[-1]))&0xffff
    dot=n.rfind('.')
    base,ext=(n[:dot],n[dot+1:]) if dot>0 else (n,"")
    m=lambda s: "".join(chr(c).upper() if chr(c) in KEEP else "_" for c in units(s))
    b=m(base)[:4]
    b=b+"~"*(5-len(b))
    r=b+A[(x>>10)&31]+A[(x>>5)&31]+A[x&31]
    if ext: r+="."+m(ext)[:3]
    return r
bad=0;n=0
for f in sys.argv[1:]:
    for l in open(f,encoding='utf-8'):
        name,s=l.rstrip('\n').rsplit('\t',1)
        if s.startswith('!'): continue
        n+=1
        if short(name)!=s: bad+=1; print("MISMATCH",repr(name),s,short(name))
print(n,"rows",bad,"bad")
