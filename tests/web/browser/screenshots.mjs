// Screenshots of every page of the web catalogue, on a phone and on a desktop screen:
//   node screenshots.mjs BASE_URL READER PASSWORD OUTDIR
import { launch, follow } from './chromium.mjs';

const [base, reader, password, out] = process.argv.slice(2);
const sizes = [{ name: 'phone', width: 390, height: 844, scale: 2 },
               { name: 'desktop', width: 1280, height: 800, scale: 1 }];
const { browser, close } = await launch();
try {
  for (const size of sizes) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: size.width, height: size.height, deviceScaleFactor: size.scale,
                             isMobile: size.name === 'phone', hasTouch: size.name === 'phone' });
    const shot = (name) => page.screenshot({ path: `${out}/${name}-${size.name}.png` });
    await page.goto(base, { waitUntil: 'load' });
    await shot('search');
    await page.goto(new URL('/search?q=' + encodeURIComponent('红楼'), base).href, { waitUntil: 'load' });
    await shot('results');
    await follow(page, '.results li:nth-child(2) a.title');
    await shot('item');
    await page.goto(new URL('/login', base).href, { waitUntil: 'load' });
    await shot('login');
    await page.type('input[name=reader]', reader);
    await page.type('input[name=password]', password);
    await follow(page, '#sign-in');
    await page.goto(new URL('/search?q=' + encodeURIComponent('西游'), base).href, { waitUntil: 'load' });
    await follow(page, '.results li a.title');
    if (await page.$('#reserve')) await follow(page, '#reserve');
    await page.goto(new URL('/account', base).href, { waitUntil: 'load' });
    await shot('account');
    await context.close();
  }
} finally {
  await close();
}
