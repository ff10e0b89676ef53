// A reader's walk through the web catalogue in a real browser:
//   node walk.mjs BASE_URL READER PASSWORD SEARCH_TERM
// searches, opens an item, signs in, reserves it, sees it in "my library", cancels, reserves it
// again, renews a loan, asks to return another, signs out. Prints the reserved item's number.
import { launch, follow, text } from './chromium.mjs';

const [base, reader, password, term] = process.argv.slice(2);
const { browser, close } = await launch();
const page = await browser.newPage();
page.setDefaultTimeout(30000);

function check(condition, what) {
  if (!condition) throw new Error(`not as expected: ${what}`);
}

async function flash() {
  return (await page.$('#flash')) ? text(page, '#flash') : '';
}

try {
  await page.goto(base, { waitUntil: 'load' });
  check((await page.title()).includes('馆藏查询'), 'the search page opens');

  // Search: two Chinese characters, only what is on the shelf.
  await page.type('input[name=q]', term);
  await page.click('input[name=shelf]');
  await follow(page, 'form.search button[type=submit]');
  const total = Number(await text(page, '#total'));
  check(total >= 1, `"${term}" finds something`);
  const first = await page.$eval('.results li', (li) => ({
    href: li.querySelector('a.title').getAttribute('href'),
    title: li.querySelector('a.title').textContent,
    state: li.querySelector('.state').textContent,
  }));
  check(first.title.includes(term) && first.state.startsWith('在馆'), 'a copy on the shelf is listed');

  // The item: its fields and copies; reserving asks for a sign-in first.
  await follow(page, '.results li a.title');
  const itemUrl = page.url();
  check((await text(page, '#item-title')).includes(term), 'the item page shows the title');
  const number = await page.$eval('table.list tbody td', (td) => td.textContent.trim());
  check(!(await page.$('#reserve')), 'no reserve button before signing in');

  // Sign in.
  await follow(page, '#nav-login');
  await page.type('input[name=reader]', reader);
  await page.type('input[name=password]', password);
  await follow(page, '#sign-in');
  check(new URL(page.url()).pathname === '/account', 'signing in leads to my library');

  // Reserve, see it, cancel it, reserve again.
  await page.goto(itemUrl, { waitUntil: 'load' });
  await follow(page, '#reserve');
  check((await flash()).startsWith('预定成功'), 'the reservation is confirmed');
  check((await text(page, '#reservations')).includes(number), 'my library lists the reservation');
  await follow(page, '#reservations button.cancel');
  check((await flash()) === '预定已取消！', 'the cancellation is confirmed');
  check(!(await text(page, '#reservations')).includes(number), 'the reservation is gone');
  await page.goto(itemUrl, { waitUntil: 'load' });
  await follow(page, '#reserve');
  check((await flash()).startsWith('预定成功'), 'reserved again');

  // Renew the first renewable loan, then ask to return the first loan still held.
  await follow(page, '#loans button.renew');
  check((await flash()) === '书籍续借成功！', `the renewal is confirmed (${await flash()})`);
  await follow(page, '#loans button.ask-return');
  check((await flash()) === '归还申请已提交！', 'the return request is confirmed');
  check((await page.$('#return-requests')) !== null, 'my library lists the return request');

  // Sign out.
  await follow(page, '#logout');
  check((await page.$('#nav-login')) !== null, 'signed out');
  await page.goto(new URL('/account', base).href, { waitUntil: 'load' });
  check(new URL(page.url()).pathname === '/login', 'my library asks for a sign-in again');

  console.log(JSON.stringify({ reserved: number }));
} catch (e) {
  console.error(e.message);
  await page.screenshot({ path: process.env.FAILURE_SHOT || '/tmp/cangshu-walk-failure.png' }).catch(() => {});
  process.exitCode = 1;
} finally {
  await close();
}
